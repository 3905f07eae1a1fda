#include "vornet/exporter/xml_schema.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "exporter/blank_text.h"
#include "exporter/writable_type.h"
#include "vornet/exporter/xml_names.h"
#include "vornet/recordset/data_type.h"

namespace vornet {
namespace {

// The simple types a field's type is made of; a field's type is a set of
// them, written as the one type or as their union, in this order.
enum Member : unsigned {
  kString,
  kBoolean,
  kByte,
  kShort,
  kInt,
  kLong,
  kUnsignedByte,
  kUnsignedShort,
  kUnsignedInt,
  kUnsignedLong,
  kFloat,
  kDouble,
  kDecimal,
  kDate,
  kTime,
  kDateTime,
  kBase64Binary,
  kLongDecimal,   // the schema's own type of decimal text of any length
  kEmptyContent,  // the schema's own type of the empty text
  kMemberCount,
};

// The digits of xs:decimal that a minimally conforming validator must read;
// past them it may refuse the value (libxml2 does past 24).
constexpr std::int64_t kPortableDecimalDigits = 18;

constexpr std::u16string_view kMemberNames[kMemberCount] = {
    u"xs:string",   u"xs:boolean",      u"xs:byte",          u"xs:short",       u"xs:int",
    u"xs:long",     u"xs:unsignedByte", u"xs:unsignedShort", u"xs:unsignedInt", u"xs:unsignedLong",
    u"xs:float",    u"xs:double",       u"xs:decimal",       u"xs:date",        u"xs:time",
    u"xs:dateTime", u"xs:base64Binary", u"longDecimal",      u"empty",
};

using Members = std::uint32_t;
constexpr Members Bit(Member member) { return Members{1} << member; }
constexpr Members kIntegerMembers = Bit(kByte) | Bit(kShort) | Bit(kInt) | Bit(kLong) |
                                    Bit(kUnsignedByte) | Bit(kUnsignedShort) | Bit(kUnsignedInt) |
                                    Bit(kUnsignedLong);

struct Range {
  std::int64_t least;
  std::int64_t greatest;
};

// The values of an integer member that an int64 can hold.
Range RangeOf(Member member) {
  switch (member) {
    case kByte:
      return {-128, 127};
    case kShort:
      return {-32768, 32767};
    case kInt:
      return {-2147483648LL, 2147483647LL};
    case kUnsignedByte:
      return {0, 255};
    case kUnsignedShort:
      return {0, 65535};
    case kUnsignedInt:
      return {0, 4294967295LL};
    case kUnsignedLong:
      return {0, std::numeric_limits<std::int64_t>::max()};
    default:
      return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  }
}

Member DeclaredMember(std::int32_t data_type) {
  switch (data_type) {
    case adEmpty:
      return kEmptyContent;
    case adTinyInt:
      return kByte;
    case adSmallInt:
      return kShort;
    case adInteger:
      return kInt;
    case adBigInt:
      return kLong;
    case adUnsignedTinyInt:
      return kUnsignedByte;
    case adUnsignedSmallInt:
      return kUnsignedShort;
    case adUnsignedInt:
      return kUnsignedInt;
    case adUnsignedBigInt:
      return kUnsignedLong;
    case adSingle:
      return kFloat;
    case adDouble:
      return kDouble;
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
      return kDecimal;
    case adBoolean:
      return kBoolean;
    case adDBDate:
      return kDate;
    case adDBTime:
      return kTime;
    case adDate:
    case adDBTimeStamp:
    case adFileTime:
      return kDateTime;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
      return kBase64Binary;
    default:
      // Text of every kind, GUIDs, and the types that may hold any value
      // (adVariant, adPropVariant): the string type admits every form.
      return kString;
  }
}

Member MemberOf(XsdType type) {
  switch (type) {
    case XsdType::kString:
      return kString;
    case XsdType::kBoolean:
      return kBoolean;
    case XsdType::kLong:
      return kLong;
    case XsdType::kDouble:
      return kDouble;
    case XsdType::kFloat:
      return kFloat;
    case XsdType::kDecimal:
      return kDecimal;
    case XsdType::kDate:
      return kDate;
    case XsdType::kTime:
      return kTime;
    case XsdType::kDateTime:
      return kDateTime;
    case XsdType::kBase64Binary:
      return kBase64Binary;
  }
  return kString;
}

bool Admits(Members members, XsdType type, const ColumnRecord& record) {
  switch (type) {
    case XsdType::kLong: {
      // An integer's text is also a decimal's.
      if ((members & Bit(kDecimal)) != 0) return true;
      for (unsigned m = 0; m < kMemberCount; ++m) {
        if ((members & kIntegerMembers & Bit(static_cast<Member>(m))) == 0) continue;
        const Range range = RangeOf(static_cast<Member>(m));
        if (range.least <= record.LeastInteger() && record.GreatestInteger() <= range.greatest) {
          return true;
        }
      }
      return false;
    }
    case XsdType::kFloat:
      return (members & (Bit(kFloat) | Bit(kDouble))) != 0;
    default:
      return (members & Bit(MemberOf(type))) != 0;
  }
}

// The declared type, widened by what the export wrote.
Members FieldMembers(const SchemaField& field, NullMarkup nulls) {
  Members members = Bit(DeclaredMember(field.data_type));
  bool empty_content = nulls == NullMarkup::kEmptyElement;
  if (field.recorded) {
    const ColumnRecord& record = field.record;
    for (unsigned t = 0; t <= static_cast<unsigned>(XsdType::kBase64Binary); ++t) {
      const auto type = static_cast<XsdType>(t);
      if (!record.Saw(type) || Admits(members, type, record)) continue;
      // xs:long holds every integer, so the narrower ones go.
      if (type == XsdType::kLong) members &= ~kIntegerMembers;
      members |= Bit(MemberOf(type));
    }
    empty_content = record.SawEmpty() || (record.SawNull() && nulls == NullMarkup::kEmptyElement);
    if ((members & Bit(kDecimal)) != 0 && record.DecimalDigits() > kPortableDecimalDigits) {
      members |= Bit(kLongDecimal);
    }
  }
  // Both admit the empty text themselves.
  if (empty_content && (members & (Bit(kString) | Bit(kBase64Binary))) == 0) {
    members |= Bit(kEmptyContent);
  }
  // The string type admits every form, so it stands alone.
  if ((members & Bit(kString)) != 0) members = Bit(kString);
  return members;
}

// Writes the schema text, one line at a time.
class SchemaWriter {
 public:
  void Line(int depth, std::initializer_list<std::u16string_view> pieces) {
    text_.append(static_cast<std::size_t>(depth) * 2, u' ');
    for (std::u16string_view piece : pieces) text_ += piece;
    text_ += u"\r\n";
  }

  // A name as an attribute value between double quotes.
  static Text Quoted(std::u16string_view name) {
    Text quoted = u"\"";
    for (char16_t c : name) {
      switch (c) {
        case u'&':
          quoted += u"&amp;";
          break;
        case u'<':
          quoted += u"&lt;";
          break;
        case u'"':
          quoted += u"&quot;";
          break;
        default:
          quoted += c;
      }
    }
    return quoted += u'"';
  }

  // One field's element declaration, or with tag "xs:attribute" its
  // attribute's (occurs then saying its use).
  void Field(int depth, const Text& name, Members members, std::u16string_view occurs,
             bool nillable, bool xml = false, std::u16string_view tag = u"xs:element") {
    const Text quoted = Quoted(name);
    const std::u16string_view nil = nillable ? u" nillable=\"true\"" : u"";
    if (xml) {
      Line(depth, {u"<xs:element name=", quoted, u" type=\"xs:anyType\"", occurs, nil, u"/>"});
      return;
    }
    int count = 0;
    Member only = kString;
    for (unsigned m = 0; m < kMemberCount; ++m) {
      if ((members & Bit(static_cast<Member>(m))) == 0) continue;
      ++count;
      only = static_cast<Member>(m);
    }
    if (count == 1) {
      Line(depth, {u"<", tag, u" name=", quoted, u" type=\"", kMemberNames[only], u"\"", occurs,
                   nil, u"/>"});
      return;
    }
    Text member_types;
    for (unsigned m = 0; m < kMemberCount; ++m) {
      if ((members & Bit(static_cast<Member>(m))) == 0) continue;
      if (!member_types.empty()) member_types += u' ';
      member_types += kMemberNames[m];
    }
    Line(depth, {u"<", tag, u" name=", quoted, occurs, nil, u">"});
    Line(depth + 1, {u"<xs:simpleType>"});
    Line(depth + 2, {u"<xs:union memberTypes=\"", member_types, u"\"/>"});
    Line(depth + 1, {u"</xs:simpleType>"});
    Line(depth, {u"</", tag, u">"});
  }

  // A named simple type: xs:string restricted by the facet.
  void StringType(std::u16string_view name, std::u16string_view facet) {
    Line(1, {u"<xs:simpleType name=\"", name, u"\">"});
    Line(2, {u"<xs:restriction base=\"xs:string\">"});
    Line(3, {facet});
    Line(2, {u"</xs:restriction>"});
    Line(1, {u"</xs:simpleType>"});
  }

  // The declaration, the schema's start tag and the named types in use.
  // The schema's opening lines; target_namespace "" for elements in no
  // namespace.
  void Begin(bool empty_type, bool long_decimal_type, const Text& target_namespace) {
    Line(0, {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"});
    if (target_namespace.empty()) {
      Line(0, {u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"});
    } else {
      // The default namespace makes the schema's own type names (empty,
      // blank, longDecimal) resolve in the target namespace they are made in.
      const Text uri = Quoted(target_namespace);
      Line(0, {u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=", uri,
               u" xmlns=", uri, u" elementFormDefault=\"qualified\">"});
    }
    if (empty_type) StringType(u"empty", u"<xs:length value=\"0\"/>");
    if (long_decimal_type) {
      StringType(u"longDecimal", u"<xs:pattern value=\"-?[0-9]+(\\.[0-9]+)?\"/>");
    }
  }

  // Closes the root element's type, the root element and the schema, and
  // gives the text.
  Text Finish() {
    Line(2, {u"</xs:complexType>"});
    Line(1, {u"</xs:element>"});
    Line(0, {u"</xs:schema>"});
    return std::move(text_);
  }

 private:
  Text text_;
};

// The root element's attributes, each required, of any text.
void WriteAttributes(SchemaWriter& out, const std::vector<Text>& attributes, int depth) {
  for (const Text& name : attributes) {
    out.Line(depth, {u"<xs:attribute name=", SchemaWriter::Quoted(name),
                     u" type=\"xs:string\" use=\"required\"/>"});
  }
}

bool IsBlankName(const Text& name) { return TrimBlanks(name).empty(); }

// A name in the form the document has it in a charset beyond the code
// pages: the fallback of the characters it lacks.
Text InCharset(const Text& xml_name, CharacterSet* charset) {
  if (charset == nullptr) return xml_name;
  TextBuffer out;
  AppendNameInCharset(xml_name, *charset, out);
  return Text(out.view());
}

// A tag as TagStart writes it in the markup mode: without its spaces, in its
// XML form.
Text TagName(const Text& tag, MarkupCharset charset, CharacterSet* name_charset) {
  return InCharset(EncodeXmlName(RemoveSpaces(tag), charset), name_charset);
}

// The schema of rows in a shape: every planned element a complex type, its
// field and path elements in a sequence, a group's next level after its
// keys, and its attributes last.
class ShapedSchema {
 public:
  explicit ShapedSchema(const SchemaShape& shape)
      : shape_(shape), plan_(*shape.rows), members_(plan_.field_names.size()) {
    for (const PlannedElement& element : plan_.elements) {
      // A NULL leaves an attribute out rather than writing it empty.
      for (const PlannedValue& value : element.attributes) {
        Use(value.field, FieldMembers(FieldOf(value.field), NullMarkup::kOmit));
      }
      for (const PlannedElement::Item& item : element.content) {
        if (item.child >= 0) continue;
        Use(item.value.field, FieldMembers(FieldOf(item.value.field), shape.nulls));
      }
    }
  }

  Text Write(const Text& root, const std::vector<Text>& attributes) {
    out_.Begin((used_ & Bit(kEmptyContent)) != 0, (used_ & Bit(kLongDecimal)) != 0,
               shape_.target_namespace);
    out_.Line(1, {u"<xs:element name=", SchemaWriter::Quoted(root), u">"});
    out_.Line(2, {u"<xs:complexType>"});
    out_.Line(3, {u"<xs:sequence>"});
    Level(4, 0, u" minOccurs=\"0\" maxOccurs=\"unbounded\"");
    out_.Line(3, {u"</xs:sequence>"});
    WriteAttributes(out_, attributes, 3);
    return out_.Finish();
  }

 private:
  const SchemaField& FieldOf(std::int32_t field) const {
    return shape_.fields[static_cast<std::size_t>(field)];
  }

  // A planned name, in the form the document has it in a charset beyond
  // the code pages, quoted.
  Text QuotedName(const Text& name) const {
    return SchemaWriter::Quoted(InCharset(name, shape_.name_charset));
  }

  void Use(std::int32_t field, Members members) {
    members_[static_cast<std::size_t>(field)] = members;
    used_ |= members;
  }

  // The element of a level, holding the next level's after its content.
  void Level(int depth, std::size_t level, std::u16string_view occurs) {
    const std::size_t next = level + 1 < plan_.levels.size() ? level + 1 : 0;
    const PlannedElement& element =
        plan_.elements[static_cast<std::size_t>(plan_.levels[level].element)];
    out_.Line(depth, {u"<xs:element name=", QuotedName(element.name), occurs, u">"});
    // Each group holds one row at least, unless its rows may be left out.
    Body(depth + 1, element, next,
         plan_.skip_null_rows ? u" minOccurs=\"0\" maxOccurs=\"unbounded\""
                              : u" maxOccurs=\"unbounded\"");
    out_.Line(depth, {u"</xs:element>"});
  }

  void Body(int depth, const PlannedElement& element, std::size_t next,
            std::u16string_view next_occurs) {
    if (element.content.empty() && next == 0 && element.attributes.empty()) {
      out_.Line(depth, {u"<xs:complexType/>"});
      return;
    }
    out_.Line(depth, {u"<xs:complexType>"});
    if (!element.content.empty() || next != 0) {
      CheckNames(element, next);
      out_.Line(depth + 1, {u"<xs:sequence>"});
      for (const PlannedElement::Item& item : element.content) {
        if (item.child >= 0) {
          const PlannedElement& child = plan_.elements[static_cast<std::size_t>(item.child)];
          out_.Line(depth + 2, {u"<xs:element name=", QuotedName(child.name), u">"});
          Body(depth + 3, child, 0, {});
          out_.Line(depth + 2, {u"</xs:element>"});
          continue;
        }
        const std::int32_t field = item.value.field;
        const std::u16string_view occurs =
            shape_.nulls == NullMarkup::kOmit ? u" minOccurs=\"0\"" : u"";
        out_.Field(depth + 2, InCharset(item.value.name, shape_.name_charset),
                   members_[static_cast<std::size_t>(field)], occurs,
                   shape_.nulls == NullMarkup::kNil, FieldOf(field).xml);
      }
      if (next != 0) Level(depth + 2, next, next_occurs);
      out_.Line(depth + 1, {u"</xs:sequence>"});
    }
    for (const PlannedValue& attribute : element.attributes) {
      const SchemaField& field = FieldOf(attribute.field);
      const bool required = field.recorded && !field.record.SawNull() && !field.record.SawMissing();
      out_.Field(depth + 1, InCharset(attribute.name, shape_.name_charset),
                 members_[static_cast<std::size_t>(attribute.field)],
                 required ? u" use=\"required\"" : u" use=\"optional\"", false, false,
                 u"xs:attribute");
    }
    out_.Line(depth, {u"</xs:complexType>"});
  }

  // Two elements of one name in one sequence must have one type, which a
  // field and a path element, or two path elements, need not have.
  void CheckNames(const PlannedElement& element, std::size_t next) const {
    std::vector<const Text*> names;
    for (const PlannedElement::Item& item : element.content) {
      names.push_back(item.child >= 0 ? &plan_.elements[static_cast<std::size_t>(item.child)].name
                                      : &item.value.name);
    }
    if (next != 0) {
      names.push_back(&plan_.elements[static_cast<std::size_t>(plan_.levels[next].element)].name);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (std::size_t j = i + 1; j < names.size(); ++j) {
        if (*names[i] == *names[j]) {
          throw ShapeError(u"--schema cannot describe the two elements named '" + *names[i] +
                           u"' inside one '" + element.name +
                           u"' element; give the columns distinct names, or keep a path's "
                           u"columns together");
        }
      }
    }
  }

  const SchemaShape& shape_;
  const RowPlan& plan_;
  std::vector<Members> members_;  // by field position
  Members used_ = 0;
  SchemaWriter out_;
};

}  // namespace

std::vector<SchemaField> SchemaFieldsOf(RecordsetSource& recordset,
                                        const std::vector<ColumnRecord>& records) {
  std::vector<SchemaField> fields(static_cast<std::size_t>(recordset.FieldCount()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto position = static_cast<std::int32_t>(i);
    fields[i].name = recordset.FieldName(position);
    fields[i].data_type = recordset.FieldType(position);
    if (i < records.size()) {
      fields[i].recorded = true;
      fields[i].record = records[i];
    }
  }
  return fields;
}

Text XmlSchemaText(const SchemaShape& shape) {
  if (IsBlankName(shape.start_tag)) {
    throw NameWithoutXmlFormError(u"The start element of a schema's document");
  }
  const Text root = TagName(shape.start_tag, shape.charset, shape.name_charset);
  // AddRow trims the row name before TagStart writes it.
  const Text row_tag = TrimBlanks(shape.row_tag);
  const Text row = row_tag.empty() ? Text() : TagName(row_tag, shape.charset, shape.name_charset);
  std::vector<Text> attributes;
  for (const Text& name : shape.attribute_names) {
    if (name.empty()) throw NameWithoutXmlFormError(u"An attribute with an empty name");
    // A name given twice keeps its first value, as AddAttribute does.
    Text encoded =
        InCharset(EncodeXmlName(name, shape.charset, XmlNameUse::kAttribute), shape.name_charset);
    if (std::find(attributes.begin(), attributes.end(), encoded) == attributes.end()) {
      attributes.push_back(std::move(encoded));
    }
  }
  if (shape.rows != nullptr) return ShapedSchema(shape).Write(root, attributes);
  // The builder writes no element for a field of an object, fixed binary or
  // user-defined type, and leaves out the element of a value it could not
  // write: the first are not described, the second are optional.
  std::vector<const SchemaField*> fields;
  std::vector<Text> names;
  bool any_optional = shape.nulls == NullMarkup::kOmit;
  for (const SchemaField& field : shape.fields) {
    if (field.name.empty()) throw NameWithoutXmlFormError(u"A field with an empty name");
    if (!IsWritableType(field.data_type)) continue;
    fields.push_back(&field);
    names.push_back(InCharset(EncodeXmlName(field.name, shape.charset), shape.name_charset));
    any_optional |= field.recorded && field.record.SawMissing();
  }

  // Elements of one name in one content model must share one type, so the
  // fields of a name take the union of their types.
  const std::size_t count = fields.size();
  std::vector<Members> members(count);
  std::vector<bool> xml(count);
  bool repeated_name = false;
  for (std::size_t i = 0; i < count; ++i) {
    members[i] = FieldMembers(*fields[i], shape.nulls);
    xml[i] = fields[i]->xml;
  }
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (names[i] != names[j]) continue;
      repeated_name = true;
      // Any content takes in every simple type's.
      xml[i] = xml[j] = xml[i] || xml[j];
      members[i] |= members[j];
      if ((members[i] & Bit(kString)) != 0) members[i] = Bit(kString);
      members[j] = members[i];
    }
  }
  bool empty_type = false;
  bool long_decimal_type = false;
  for (Members m : members) {
    empty_type |= (m & Bit(kEmptyContent)) != 0;
    long_decimal_type |= (m & Bit(kLongDecimal)) != 0;
  }

  SchemaWriter out;
  out.Begin(empty_type, long_decimal_type, shape.target_namespace);
  const bool rows = !row.empty();
  // Without fields, the element that holds them holds the line break that
  // ends its start tag's line and nothing else: an empty sequence would
  // refuse that, and mixed content would admit any text.
  const bool blank = count == 0;
  if (blank) out.StringType(u"blank", u"<xs:pattern value=\"\\s*\"/>");
  // Left-out Nulls make a field optional; with a name repeated, which of
  // its declarations an element meets would then be ambiguous, which a
  // schema may not be, so such rows are described as any sequence of their
  // fields' elements instead.
  const bool any_order = any_optional && repeated_name;
  const auto write_fields = [&](int depth) {
    const std::u16string_view repeat =
        rows && !any_order ? u"" : u" minOccurs=\"0\" maxOccurs=\"unbounded\"";
    out.Line(depth, {any_order ? u"<xs:choice" : u"<xs:sequence", repeat, u">"});
    for (std::size_t i = 0; i < count; ++i) {
      const bool optional = shape.nulls == NullMarkup::kOmit ||
                            (fields[i]->recorded && fields[i]->record.SawMissing());
      const std::u16string_view occurs = optional && !any_order ? u" minOccurs=\"0\"" : u"";
      bool written_before = false;
      for (std::size_t j = 0; any_order && j < i; ++j) {
        written_before |= names[j] == names[i];
      }
      if (written_before) continue;
      out.Field(depth + 1, names[i], members[i], occurs, shape.nulls == NullMarkup::kNil, xml[i]);
    }
    out.Line(depth, {any_order ? u"</xs:choice>" : u"</xs:sequence>"});
  };

  out.Line(1, {u"<xs:element name=", SchemaWriter::Quoted(root), u">"});
  out.Line(2, {u"<xs:complexType>"});
  if (blank && !rows) {
    out.Line(3, {u"<xs:simpleContent>"});
    out.Line(4, {u"<xs:extension base=\"blank\">"});
    WriteAttributes(out, attributes, 5);
    out.Line(4, {u"</xs:extension>"});
    out.Line(3, {u"</xs:simpleContent>"});
  } else {
    if (!rows) {
      write_fields(3);
    } else if (blank) {
      out.Line(3, {u"<xs:sequence>"});
      out.Line(4, {u"<xs:element name=", SchemaWriter::Quoted(row),
                   u" type=\"blank\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"});
      out.Line(3, {u"</xs:sequence>"});
    } else {
      out.Line(3, {u"<xs:sequence>"});
      out.Line(4, {u"<xs:element name=", SchemaWriter::Quoted(row),
                   u" minOccurs=\"0\" maxOccurs=\"unbounded\">"});
      out.Line(5, {u"<xs:complexType>"});
      write_fields(6);
      out.Line(5, {u"</xs:complexType>"});
      out.Line(4, {u"</xs:element>"});
      out.Line(3, {u"</xs:sequence>"});
    }
    WriteAttributes(out, attributes, 3);
  }
  return out.Finish();
}

}  // namespace vornet
