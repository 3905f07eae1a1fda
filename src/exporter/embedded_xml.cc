// The markup mode's namespaces, declared encoding and embedded XML fields.
#include <optional>
#include <string>

#include "vornet/exporter/charset_fallback.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/exporter/xml_names.h"

namespace vornet {

void clsVornet::SetNamespaces(const DocumentNamespaces& namespaces) {
  namespaces_ = namespaces;
  element_prefix_.clear();
  if (!namespaces_.prefix.empty()) {
    // Encoded once with its colon, so that InsertElementPrefix can put it before a name as it
    // stands.
    element_prefix_ = EncodeXmlName(namespaces_.prefix) + u":";
  }
  // The fragment checker was built from the former declarations, so EmbeddedMarkup has to rebuild
  // it before its next check.
  fragment_checker_current_ = false;
}

// Builds the whole line in advance, with the name put in as given. An empty name leaves the line
// empty.
void clsVornet::SetDeclaredEncoding(std::u16string_view name) {
  declaration_line_.clear();
  if (name.empty()) return;
  declaration_line_ = u"<?xml version=\"1.0\" encoding=\"";
  declaration_line_ += name;
  declaration_line_ += u"\"?>\r\n";
}

void clsVornet::SetXmlFields(std::vector<bool> fields, InvalidXmlMarkup invalid) {
  xml_fields_ = std::move(fields);
  invalid_xml_ = invalid;
}

// The name must be the last thing on the line, because Truncate cuts everything from name_at. It
// is saved in markup_name_ first: with the prefix "p:", "<item" and name_at 1 become "<p:item".
void clsVornet::InsertElementPrefix(std::size_t name_at, TextBuffer& line) {
  markup_name_.assign(line.data() + name_at, line.size() - name_at);
  line.Truncate(name_at);
  line.Append(element_prefix_);
  line.Append(markup_name_);
}

void clsVornet::CompleteEmbeddedXmlLine(std::size_t line_start, std::u16string_view content,
                                        bool null, TextBuffer& line) {
  constexpr MarkupPlace::Kind kField = MarkupPlace::Kind::kField;
  // Null and empty values hold no fragment to check, so they take the ordinary field path.
  if (null || content.empty())
    return CompleteMarkupFieldLine(line_start, content, null, kField, line);
  std::optional<std::u16string_view> markup;
  try {
    // The line holds "<" at line_start and then the name up to its end, so the column passed for
    // the error message starts one unit later.
    markup = EmbeddedMarkup(
        content, std::u16string_view(line.data() + line_start + 1, line.size() - line_start - 1));
  } catch (...) {
    // Takes the begun start tag off again, so that a refused value leaves the line as it was
    // found.
    line.Truncate(line_start);
    throw;
  }
  // No markup means that the fragment is malformed and kEscape is set, so the original value is
  // written as ordinary field content.
  if (!markup) return CompleteMarkupFieldLine(line_start, content, false, kField, line);
  CompleteMarkupFieldLine(line_start, *markup, false, kField, line, true);
}

// The result views fragment_text_ or markup_text_, so it holds only until that buffer changes, and
// the caller must use it before the next field.
std::optional<std::u16string_view> clsVornet::EmbeddedMarkup(std::u16string_view content,
                                                             std::u16string_view column) {
  // A fragment may use the prefixes that the start element declares.
  if (!fragment_checker_current_ || fragment_checker_xsi_ != XsiInScope()) {
    // The checker is kept from field to field, as it depends only on the declarations and on
    // whether xsi is in scope.
    XmlFragmentChecker::Declarations declared;
    for (const NamespaceDeclaration& declaration : namespaces_.declarations) {
      declared.emplace_back(declaration.prefix, declaration.uri);
    }
    fragment_checker_xsi_ = XsiInScope();
    if (fragment_checker_xsi_) declared.emplace_back(u"xsi", Text(kXsiNamespace));
    fragment_checker_ = XmlFragmentChecker(std::move(declared));
    fragment_checker_current_ = true;
  }
  const FragmentCheck check = fragment_checker_.Check(content);
  if (!check.well_formed) {
    if (invalid_xml_ == InvalidXmlMarkup::kEscape) return std::nullopt;
    const MarkupPlace place{MarkupPlace::Kind::kField, current_row_, Text(column)};
    // The offset counts from zero and the message from one, so a fault at offset 0 is reported at
    // character 1.
    throw MarkupError(kErrInvalidXml, u"The XML of " + DescribePlace(place) +
                                          u" is not well-formed: " + FromUtf8(check.fault) +
                                          u", at character " +
                                          FromUtf8(std::to_string(check.offset + 1)));
  }
  // A reader makes LF of every CR LF and CR; written so, a fragment's line
  // breaks are data to the layout, and its infoset stays what it was.
  fragment_text_.clear();
  for (std::size_t at = 0; at < content.size(); ++at) {
    const char16_t c = content[at];
    if (c != u'\r') {
      fragment_text_.Append(c);
    } else if (at + 1 == content.size() || content[at + 1] != u'\n') {
      fragment_text_.Append(u'\n');
    }
  }
  const MarkupCharset charset = DocumentCharset();
  // A Unicode document needs no second pass for its charset; otherwise the fallback writes the
  // text anew into markup_text_.
  if (charset == MarkupCharset::kUnicode) return fragment_text_.view();
  MarkupCharacterSet characters(charset);
  CharsetFallback fallback(characters);
  markup_text_.clear();
  fallback.Append(fragment_text_.view(), markup_text_);
  return markup_text_.view();
}

}  // namespace vornet
