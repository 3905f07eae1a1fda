// The stack of open elements and the pending attributes.
#include <cstdint>
#include <limits>
#include <utility>

#include "exporter/attribute_set.h"
#include "exporter/blank_text.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

bool IsBlankText(std::u16string_view text) {
  for (char16_t c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The attribute set is walked with a signed 16-bit position, so a set larger
// than that position can count is refused with the runtime's overflow.
void CheckWalkable(const AttributeSet& attributes) {
  if (attributes.Count() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw RuntimeError(kOverflow);
  }
}

}  // namespace

bool clsVornet::StackIsEmpty() const { return m_aTags.size() == 1 && IsBlankText(m_aTags[0]); }

void clsVornet::TagStart(TextArgument TagName) {
  // The markup mode builds its tag first, so that a name or a value it
  // refuses leaves the stack as it was.
  const std::uint8_t markup = markup_.well_formed ? BuildMarkupStartTag(TagName.view()) : 0;
  // A blank slot 0 stands only in a one-slot stack, so it is overwritten.
  if (m_aTags.size() == 1 && IsBlankText(m_aTags[0])) {
    m_aTags[0] = TagName.view();
    tag_markup_[0] = markup;
  } else {
    m_aTags.push_back(std::move(spare_tag_));
    m_aTags.back().assign(TagName.view());
    tag_markup_.push_back(markup);
  }
  CheckWalkable(*m_oAttributes);
  TextBuffer& body = m_sXML.Tail();
  if (markup != 0) {
    body.Append(markup_text_.view());
    return StreamIfFull();
  }
  body.Append(u'<');
  AppendWithoutSpaces(TagName, body);
  for (std::size_t i = 0; i < m_oAttributes->Count(); ++i) {
    body.Append(u' ');
    body.Append(m_oAttributes->Key(i));
    body.Append(u'=');
    body.Append(m_oAttributes->Item(i));
  }
  body.AppendLiteral(u">\r\n");
  StreamIfFull();
}

void clsVornet::TagEnd() {
  if (StackIsEmpty()) return;
  TextBuffer& body = m_sXML.Tail();
  if (tag_markup_.back() != 0) {
    AppendMarkupEndTag(m_aTags.back(), tag_markup_.back(), body);
  } else {
    body.AppendLiteral(u"</");
    AppendWithoutSpaces(m_aTags.back(), body);
    body.AppendLiteral(u">\r\n");
  }
  if (m_aTags.size() > 1) {
    spare_tag_ = std::move(m_aTags.back());
    m_aTags.pop_back();
    tag_markup_.pop_back();
  } else {
    m_aTags[0].clear();
    tag_markup_[0] = 0;
  }
  StreamIfFull();
}

void clsVornet::AddAttribute(TextArgument AttName, TextArgument AttValue) {
  Text stored_value;
  stored_value.reserve(AttValue.view().size() + 2);
  stored_value += u'\'';
  stored_value += AttValue.view();
  stored_value += u'\'';
  // A name already present keeps its first value; the refusal is not an
  // error for the caller.
  m_oAttributes->Add(Text(AttName.view()), stored_value);
}

void clsVornet::ClearAttributes() { m_oAttributes = std::make_unique<AttributeSet>(); }

std::unique_ptr<AttributeSet> clsVornet::CopyAttributes() const {
  CheckWalkable(*m_oAttributes);
  return std::make_unique<AttributeSet>(*m_oAttributes);
}

}  // namespace vornet
