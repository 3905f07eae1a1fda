// FieldNames holds the names of a recordset's fields and finds a field by
// name without regard to ASCII case, the first of several fields that share
// a name. An export asks for the fields of each record in order, so a lookup
// first tries the field after the one it found last, then a hash table.
#ifndef VORNET_RECORDSET_FIELD_NAMES_H_
#define VORNET_RECORDSET_FIELD_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API FieldNames {
 public:
  FieldNames() = default;
  FieldNames(const FieldNames&) = delete;
  FieldNames& operator=(const FieldNames&) = delete;

  // Replaces the names, in field order.
  void Assign(std::vector<Text> names);
  void Clear();

  std::int32_t size() const { return count_; }
  // The name at a position in [0, size()).
  const Text& operator[](std::int32_t index) const {
    return names_[static_cast<std::size_t>(index)];
  }

  // The position of the first field whose name matches without regard to
  // ASCII case, or -1 when none does. The commonest lookup, the field after
  // the one found last by its own name, is inline.
  std::int32_t Find(std::u16string_view name) {
    return Find(name, [] { return std::int32_t{-1}; });
  }
  // Find, with what missing() returns (or raises) where no field has the
  // name, so that a caller that raises then tests nothing on a match.
  template <typename Missing>
  std::int32_t Find(std::u16string_view name, Missing missing) {
    // Past the last field, the next lookup most likely is of the first: the
    // wrap is tested here, once a record, rather than after every match.
    const std::int32_t next = next_lookup_ < count_ ? next_lookup_ : 0;
    if (next < count_ && SameText(names_[static_cast<std::size_t>(next)], name)) [[likely]] {
      // An exact match with a field's own name finds what the folded lookup
      // would: the first field that this one's name matches.
      next_lookup_ = next + 1;
      return first_match_[static_cast<std::size_t>(next)];
    }
    const std::int32_t found = FindFolded(name);
    return found >= 0 ? found : missing();
  }

 private:
  // Exact equality. Field names are short, so comparing four units at a
  // time inline costs less than a call to the library's comparison; the
  // last four are compared from the end, overlapping what was compared
  // before.
  static bool SameText(std::u16string_view a, std::u16string_view b) {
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
  static bool SameFour(const char16_t* x, const char16_t* y) {
    std::uint64_t u;
    std::uint64_t v;
    std::memcpy(&u, x, sizeof(u));
    std::memcpy(&v, y, sizeof(v));
    return u == v;
  }
  // Find past the field after the one found last: the hash table.
  std::int32_t FindFolded(std::u16string_view name);

  // Hash and equality of names folded to lower case in ASCII, so a lookup
  // takes no folded copy of the name it is given.
  struct FoldedHash {
    std::size_t operator()(std::u16string_view name) const;
  };
  struct FoldedEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };

  std::vector<Text> names_;
  // For each field, the first field whose name matches this one.
  std::vector<std::int32_t> first_match_;
  // Keys view the names in names_, which stay put until the next Assign.
  std::unordered_map<std::u16string_view, std::int32_t, FoldedHash, FoldedEqual> by_name_;
  // Where the next lookup most likely lands; count_ stands for 0.
  std::int32_t next_lookup_ = 0;
  // names_.size(), kept for the checks and lookups of every field.
  std::int32_t count_ = 0;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_FIELD_NAMES_H_
