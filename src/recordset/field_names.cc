#include "vornet/recordset/field_names.h"

#include <cstdint>
#include <utility>

#include "runtime/ascii_case.h"

namespace vornet {
std::size_t FieldNames::FoldedHash::operator()(std::u16string_view name) const {
  // FNV-1a over the folded code units, in 64 bits whatever the width of
  // size_t, so that 32-bit builds compile it too.
  std::uint64_t hash = 14695981039346656037ull;
  for (char16_t c : name) {
    hash ^= AsciiLower(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

bool FieldNames::FoldedEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

void FieldNames::Assign(std::vector<Text> names) {
  Clear();
  names_ = std::move(names);
  count_ = static_cast<std::int32_t>(names_.size());
  first_match_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // emplace keeps the first field of a name, which is the one a lookup finds.
    first_match_.push_back(by_name_.emplace(names_[i], static_cast<std::int32_t>(i)).first->second);
  }
}

void FieldNames::Clear() {
  by_name_.clear();
  first_match_.clear();
  names_.clear();
  next_lookup_ = 0;
  count_ = 0;
}

std::int32_t FieldNames::FindFolded(std::u16string_view name) {
  const auto entry = by_name_.find(name);
  if (entry == by_name_.end()) return -1;
  const std::int32_t found = entry->second;
  next_lookup_ = found + 1;
  return found;
}

}  // namespace vornet
