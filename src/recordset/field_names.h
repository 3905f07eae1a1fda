// FieldNames holds the names of a recordset's fields and finds a field by
// name without regard to ASCII case, the first of several fields that share
// a name. An export asks for the fields of each record in order, so a lookup
// first tries the field after the one it found last, then a hash table.
#ifndef VORNET_RECORDSET_FIELD_NAMES_H_
#define VORNET_RECORDSET_FIELD_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/text.h"
#include "vornet_export.h"

namespace vornet {

class VORNET_API FieldNames {
 public:
  FieldNames() = default;
  FieldNames(const FieldNames&) = delete;
  FieldNames& operator=(const FieldNames&) = delete;

  // Replaces the names, in field order.
  void Assign(std::vector<Text> names);
  void Clear();

  std::int32_t size() const { return static_cast<std::int32_t>(names_.size()); }
  // The name at a position in [0, size()).
  const Text& operator[](std::int32_t index) const {
    return names_[static_cast<std::size_t>(index)];
  }

  // The position of the first field whose name matches without regard to
  // ASCII case, or -1 when none does.
  std::int32_t Find(std::u16string_view name);

 private:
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
  // Where the next lookup most likely lands.
  std::int32_t next_lookup_ = 0;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_FIELD_NAMES_H_
