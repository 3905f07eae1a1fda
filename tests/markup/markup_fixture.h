// Helpers for the markup mode's tests: the reference for what a reader gets
// back, and the bytes PersistXML would write for a builder's document.
#ifndef VORNET_TESTS_MARKUP_MARKUP_FIXTURE_H_
#define VORNET_TESTS_MARKUP_MARKUP_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "markup/xml_reader.h"
#include "vornet/vornet.h"

namespace vornet::testing {

// The text a reader gets back: the original with every character that XML
// cannot carry as U+FFFD. Kept apart from the library's scan on purpose.
inline Text Readable(const Text& text, std::size_t* replaced = nullptr) {
  Text out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool paired =
        high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (paired) {
      out += text.substr(i++, 2);
    } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF ||
               (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD';
      ++count;
    } else {
      out += c;
    }
  }
  if (replaced != nullptr) *replaced += count;
  return out;
}

// The document as PersistXML writes it in the current code page, without a
// file: its declaration and its body, encoded.
inline std::string PersistedBytes(const clsVornet& builder) {
  std::string bytes;
  const std::u16string_view declaration = builder.PersistedDeclarationLine();
  AppendEncoded(builder.OutputCodePage(), declaration.data(), declaration.size(), bytes);
  const Text document = builder.XML();
  const std::size_t body = clsVornet::DeclarationLine().size();
  AppendEncoded(builder.OutputCodePage(), document.data() + body, document.size() - body, bytes);
  return bytes;
}

// Documents are written as UTF-8 unless a test says otherwise; the code page
// is process-wide, so the library's default is put back afterwards.
class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageUtf8); }
  void TearDown() override { SetAnsiCodePage(kCodePageWindows1252); }
};

}  // namespace vornet::testing

#endif  // VORNET_TESTS_MARKUP_MARKUP_FIXTURE_H_
