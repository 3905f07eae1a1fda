// The markup mode's forms of the builder's lines: field lines, start and end
// tags with their attributes, and the declaration that PersistXML writes.
// The rules themselves live in xml_names.cc and markup_escape.cc.
#include <optional>

#include "exporter/attribute_set.h"
#include "exporter/blank_text.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/exporter/document_namespaces.h"
#include "exporter/field_line.h"
#include "exporter/markup_escape.h"
#include "vornet/exporter/xml_names.h"

namespace vornet {
namespace {

// The bits of clsVornet::tag_markup_: the tag was written in the markup mode,
// under Windows-1252 or under ASCII, and declares the xsi prefix for the
// elements inside.
constexpr std::uint8_t kMarkupWritten = 1;
constexpr std::uint8_t kMarkupWindows1252 = 2;
constexpr std::uint8_t kMarkupDeclaresXsi = 4;
// The name, as given, is its own XML form (so it holds no space either): the
// end tag copies it without a second look. Row names are mostly such.
constexpr std::uint8_t kMarkupPlainName = 8;
constexpr std::uint8_t kMarkupAscii = 16;
// The name carries the element prefix of the document's namespaces.
constexpr std::uint8_t kMarkupPrefixed = 32;

constexpr std::u16string_view kXsiDeclaration =
    u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
constexpr std::u16string_view kDeclaration1252Line =
    u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";

MarkupCharset CharsetOf(std::uint8_t flags) {
  if ((flags & kMarkupWindows1252) != 0) return MarkupCharset::kWindows1252;
  return (flags & kMarkupAscii) != 0 ? MarkupCharset::kAscii : MarkupCharset::kUnicode;
}

bool IsBlankName(std::u16string_view name) {
  for (char16_t c : name) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The name as a tag writes it, without its spaces; out holds the copy when
// there are spaces to remove.
std::u16string_view WithoutSpaces(std::u16string_view name, Text& out) {
  if (name.find(u' ') == std::u16string_view::npos) return name;
  out.clear();
  for (char16_t c : name) {
    if (c != u' ') out.push_back(c);
  }
  return out;
}

}  // namespace

void clsVornet::Markup(const MarkupSettings& settings) {
  markup_ = settings;
  invalid_characters_ = InvalidCharacterReport();
}

std::u16string_view clsVornet::PersistedDeclarationLine() const {
  return DeclarationLineFor(MarkupCharsetFor(ResolveCodePage(output_code_page_)));
}

std::u16string_view clsVornet::DeclarationLineFor(MarkupCharset charset) const {
  if (markup_.well_formed && !declaration_line_.empty()) return declaration_line_;
  if (markup_.well_formed && charset == MarkupCharset::kWindows1252) return kDeclaration1252Line;
  return DeclarationLine();
}

MarkupCharset clsVornet::DocumentCharset() const {
  if (sink_ != nullptr && sink_code_page_.has_value()) return MarkupCharsetFor(*sink_code_page_);
  return MarkupCharsetFor(ResolveCodePage(output_code_page_));
}

bool clsVornet::XsiInScope() const {
  return !StackIsEmpty() && (tag_markup_[0] & kMarkupDeclaresXsi) != 0;
}

void clsVornet::Account(const Replacements& replacements, MarkupPlace::Kind kind,
                        std::u16string_view name) {
  if (replacements.count == 0) return;
  MarkupPlace place{kind, current_row_, Text(name)};
  if (markup_.invalid_characters == InvalidCharacterMarkup::kError) {
    throw InvalidCharacterError(replacements.first, place);
  }
  if (invalid_characters_.count == 0) {
    invalid_characters_.first_character = replacements.first;
    invalid_characters_.first_place = std::move(place);
  }
  invalid_characters_.count += static_cast<std::int64_t>(replacements.count);
}

void clsVornet::EncodeMarkupFieldName(std::size_t line_start, MarkupPlace::Kind kind,
                                      TextBuffer& line) {
  const std::size_t name_at = line_start + 1;
  if (line.size() == name_at) {
    line.Truncate(line_start);
    if (kind == MarkupPlace::Kind::kDisconnectedField) {
      throw NameWithoutXmlFormError(u"The empty name given to AddDisconnectedField");
    }
    throw NameWithoutXmlFormError(u"A field with an empty name (" +
                                  DescribePlace({kind, current_row_, Text()}) + u")");
  }
  const MarkupCharset charset = DocumentCharset();
  // Most names are their own XML form and stay where they stand; the end tag
  // repeats whatever stands there.
  const std::u16string_view name(line.data() + name_at, line.size() - name_at);
  if (NeedsXmlNameEncoding(name, charset)) {
    markup_name_.assign(name);
    line.Truncate(name_at);
    AppendXmlName(markup_name_, charset, line);
  }
}

void clsVornet::CompleteMarkupFieldLine(std::size_t line_start, std::u16string_view content,
                                        bool null, MarkupPlace::Kind kind, TextBuffer& line,
                                        bool markup_content) {
  const std::size_t name_at = line_start + 1;
  EncodeMarkupFieldName(line_start, kind, line);
  const MarkupCharset charset = DocumentCharset();

  if (null && markup_.null_markup == NullMarkup::kOmit) return line.Truncate(line_start);
  if (null && markup_.null_markup == NullMarkup::kNil) {
    PrefixFieldName(name_at, line);
    line.AppendLiteral(u" xsi:nil=\"true\"");
    if (!XsiInScope()) line.Append(kXsiDeclaration);
    line.AppendLiteral(u"/>\r\n");
    return;
  }

  if (markup_content) [[unlikely]] {
    PrefixFieldName(name_at, line);
    return FinishFieldLine(name_at, content, false, line);
  }
  const bool cdata = m_bCData == True;
  const MarkupContext context = cdata ? MarkupContext::kCData : MarkupContext::kContent;
  const std::size_t plain = FindMarkupWork(content, context, charset);
  if (plain == content.size()) [[likely]] {
    PrefixFieldName(name_at, line);
    return FinishFieldLine(name_at, content, cdata, line);
  }
  Replacements replacements;
  markup_text_.clear();
  AppendMarkup(content, context, charset, markup_text_, replacements, plain);
  if (replacements.count != 0) {
    try {
      // The name as given comes back from its XML form exactly.
      Account(replacements, kind, DecodeXmlName({line.data() + name_at, line.size() - name_at}));
    } catch (...) {
      line.Truncate(line_start);
      throw;
    }
  }
  // The section markers, when wrapped, are part of the written text already.
  PrefixFieldName(name_at, line);
  FinishFieldLine(name_at, markup_text_.view(), false, line);
}

std::uint8_t clsVornet::BuildMarkupStartTag(std::u16string_view TagName) {
  // A blank name on an empty stack would not count as open, and its element
  // would never be closed: no blank name has an XML form here.
  if (IsBlankName(TagName)) {
    throw NameWithoutXmlFormError(TagName.empty()
                                      ? Text(u"The empty element name")
                                      : u"The blank element name \"" + Text(TagName) + u"\"");
  }
  const MarkupCharset charset = DocumentCharset();
  std::uint8_t flags = kMarkupWritten;
  if (charset == MarkupCharset::kWindows1252) flags |= kMarkupWindows1252;
  if (charset == MarkupCharset::kAscii) flags |= kMarkupAscii;
  markup_text_.clear();
  markup_text_.Append(u'<');
  if (!element_prefix_.empty()) [[unlikely]] {
    markup_text_.Append(element_prefix_);
    flags |= kMarkupPrefixed;
  }
  if (!NeedsXmlNameEncoding(TagName, charset)) {
    markup_text_.Append(TagName);
    flags |= kMarkupPlainName;
  } else {
    AppendXmlName(WithoutSpaces(TagName, markup_name_), charset, markup_text_);
  }
  for (std::size_t i = 0; i < m_oAttributes->Count(); ++i) {
    const Text& name = m_oAttributes->Key(i);
    if (name.empty()) throw NameWithoutXmlFormError(u"An attribute with an empty name");
    markup_text_.Append(u' ');
    AppendXmlName(name, charset, markup_text_, XmlNameUse::kAttribute);
    markup_text_.AppendLiteral(u"='");
    // The stored value carries its quotes already.
    const std::u16string_view stored = m_oAttributes->Item(i);
    Replacements replacements;
    AppendMarkup(stored.substr(1, stored.size() - 2), MarkupContext::kAttribute, charset,
                 markup_text_, replacements);
    Account(replacements, MarkupPlace::Kind::kAttribute, name);
    markup_text_.Append(u'\'');
  }
  const bool root = StackIsEmpty();
  if (root && !namespaces_.empty()) [[unlikely]] {
    AppendNamespaceDeclarations(namespaces_, charset, markup_text_);
  }
  if (root && (markup_.null_markup == NullMarkup::kNil || !namespaces_.schema_location.empty())) {
    markup_text_.Append(kXsiDeclaration);
    flags |= kMarkupDeclaresXsi;
  }
  if (root && !namespaces_.empty()) [[unlikely]] {
    AppendSchemaLocation(namespaces_, charset, markup_text_);
  }
  markup_text_.AppendLiteral(u">\r\n");
  return flags;
}

void clsVornet::AppendMarkupEndTag(const Text& TagName, std::uint8_t flags, TextBuffer& body) {
  body.AppendLiteral(u"</");
  if ((flags & kMarkupPrefixed) != 0) body.Append(element_prefix_);
  if ((flags & kMarkupPlainName) != 0) {
    body.Append(TagName);
  } else {
    AppendXmlName(WithoutSpaces(TagName, markup_name_), CharsetOf(flags), body);
  }
  body.AppendLiteral(u">\r\n");
}

}  // namespace vornet
