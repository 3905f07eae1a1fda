// Construction, the document text and caller-supplied fields.
#include "vornet/exporter/clsVornet.h"

#include <string_view>

#include "exporter/attribute_set.h"
#include "exporter/field_line.h"
#include "vornet/recordset/data_type.h"

namespace vornet {
namespace {

constexpr std::u16string_view kDeclarationLine = u"<?xml version=\"1.0\"?>\r\n";

}  // namespace

clsVornet::clsVornet()
    : m_aTags(1), m_oAttributes(std::make_unique<AttributeSet>()), tag_markup_(1) {}

clsVornet::~clsVornet() {
  // The attribute set goes first; the recordset reference is then only given
  // up, with no call on the recordset.
  m_oAttributes.reset();
}

void clsVornet::Clear() { m_sXML.Clear(); }

void clsVornet::CData(BooleanArgument NewValue) { m_bCData = NewValue; }

Boolean clsVornet::CData() const { return m_bCData; }

// m_sXML holds the document without its declaration, so an empty builder still returns that one
// line.
Text clsVornet::XML() const {
  Text document;
  document.reserve(kDeclarationLine.size() + m_sXML.size());
  document += kDeclarationLine;
  m_sXML.AppendTo(document);
  return document;
}

std::u16string_view clsVornet::DeclarationLine() { return kDeclarationLine; }

void clsVornet::SetValueForm(ValueForm form) {
  value_form_ = form;
  column_records_.clear();
}

// Records gathered earlier are dropped either way: switching on starts from nothing, and switching
// off keeps none.
void clsVornet::RecordColumns(bool record) {
  record_columns_ = record;
  column_records_.clear();
}

void clsVornet::SetOutputCodePage(std::uint32_t code_page) {
  // Checked before it is stored, so a code page refused by an exception leaves the earlier one in
  // force.
  CheckCodePage(code_page);
  output_code_page_ = code_page;
}

// The value is turned into text before the document is touched, so a value that cannot be
// converted adds no part of a line. In the classic form a Null leaves that text empty.
Boolean clsVornet::AddDisconnectedField(TextArgument FieldName, const vornet::Value& Value) {
  disconnected_text_.clear();
  try {
    // A caller's value has no field type: a date is an xs:dateTime.
    if (value_form_ == ValueForm::kXsd) {
      AppendXsdText(Value, adVariant, disconnected_text_);
    } else if (!Value.IsNull()) {
      AppendText(Value, disconnected_text_);
    }
  } catch (const XmlError&) {
    throw MakeXmlError(ERR_INVALID_VALUE);
  }
  TextBuffer& line = m_sXML.Tail();
  const std::size_t line_start = line.size();
  line.Append(u'<');
  line.Append(FieldName.view());
  if (markup_.well_formed) [[unlikely]] {
    CompleteMarkupFieldLine(line_start, disconnected_text_.view(), Value.IsNull(),
                            MarkupPlace::Kind::kDisconnectedField, line);
  } else {
    // Takes the position of the name, one past the "<", while the well-formed variant above takes
    // the position of the "<" itself.
    FinishFieldLine(line_start + 1, disconnected_text_.view(), m_bCData == True, line);
  }
  // Comes last because the calls above find the line by its position in the tail, which must still
  // hold it.
  StreamIfFull();
  return True;
}

}  // namespace vornet
