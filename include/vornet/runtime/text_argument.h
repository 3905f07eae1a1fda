// TextArgument is a text parameter of the builder. It views UTF-16 text
// where the caller holds it (Text, std::u16string_view, a u"" literal), so
// passing one copies nothing, and decodes UTF-8 (std::string, char strings,
// u8"" literals) once into text of its own, by FromUtf8's rules, for callers
// that hold UTF-8. It lives for the call it is an argument of, so it is
// neither copied nor moved.
#ifndef VORNET_RUNTIME_TEXT_ARGUMENT_H_
#define VORNET_RUNTIME_TEXT_ARGUMENT_H_

#include <string>
#include <string_view>

#include "vornet/runtime/text.h"

namespace vornet {

class TextArgument {
 public:
  TextArgument() = default;
  // NOLINTBEGIN(google-explicit-constructor): implicit by design, as the
  // parameter types they stand for.
  TextArgument(std::u16string_view text) : view_(text) {}
  TextArgument(const Text& text) : view_(text) {}
  TextArgument(const char16_t* text) : view_(text) {}
  TextArgument(std::string_view utf8) : decoded_(FromUtf8(utf8)), view_(decoded_) {}
  TextArgument(const std::string& utf8) : TextArgument(std::string_view(utf8)) {}
  TextArgument(const char* utf8) : TextArgument(std::string_view(utf8)) {}
  TextArgument(std::u8string_view utf8)
      : TextArgument(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size())) {}
  TextArgument(const char8_t* utf8) : TextArgument(std::u8string_view(utf8)) {}
  // NOLINTEND(google-explicit-constructor)

  TextArgument(const TextArgument&) = delete;
  TextArgument& operator=(const TextArgument&) = delete;

  std::u16string_view view() const { return view_; }
  operator std::u16string_view() const { return view_; }  // NOLINT

 private:
  Text decoded_;  // the text decoded from UTF-8; empty otherwise
  std::u16string_view view_;
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_TEXT_ARGUMENT_H_
