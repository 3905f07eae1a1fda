// How the lines of a well-formed document are laid out: what ends them and
// how far nested elements are indented. The defaults are the builder's own
// lines, flat and ended by CR LF.
#ifndef VORNET_EXPORT_DOCUMENT_LAYOUT_H_
#define VORNET_EXPORT_DOCUMENT_LAYOUT_H_

#include <cstdint>

namespace vornet {

enum class Newline : std::uint8_t { kCrLf, kLf };

struct DocumentLayout {
  Newline newline = Newline::kCrLf;
  std::int32_t indent = 0;  // spaces per level of nesting, 0 to kMaxIndent

  static constexpr std::int32_t kMaxIndent = 16;
  bool flat() const { return newline == Newline::kCrLf && indent == 0; }
  friend bool operator==(const DocumentLayout&, const DocumentLayout&) = default;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_DOCUMENT_LAYOUT_H_
