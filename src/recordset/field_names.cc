#include "recordset/field_names.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/ascii_case.h"

namespace vornet {
namespace {

// Whether the four units at x and at y are equal.
bool SameFour(const char16_t* x, const char16_t* y) {
  std::uint64_t u;
  std::uint64_t v;
  std::memcpy(&u, x, sizeof(u));
  std::memcpy(&v, y, sizeof(v));
  return u == v;
}

// Exact equality. Field names are short, so comparing four units at a time
// inline costs less than a call to the library's comparison; the last four
// are compared from the end, overlapping what was compared before.
bool SameText(std::u16string_view a, std::u16string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char16_t* x = a.data();
  const char16_t* y = b.data();
  if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 4 < size; i += 4) {
    if (!SameFour(x + i, y + i)) return false;
  }
  return SameFour(x + size - 4, y + size - 4);
}

}  // namespace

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
}

std::int32_t FieldNames::Find(std::u16string_view name) {
  const std::int32_t count = size();
  std::int32_t found;
  if (next_lookup_ < count && SameText(names_[static_cast<std::size_t>(next_lookup_)], name)) {
    // An exact match with a field's own name finds what the folded lookup
    // would: the first field that this one's name matches.
    found = first_match_[static_cast<std::size_t>(next_lookup_)];
    ++next_lookup_;
  } else {
    const auto entry = by_name_.find(name);
    if (entry == by_name_.end()) return -1;
    found = entry->second;
    next_lookup_ = found + 1;
  }
  if (next_lookup_ >= count) next_lookup_ = 0;
  return found;
}

}  // namespace vornet
