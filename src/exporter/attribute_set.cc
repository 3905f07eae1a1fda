/*
 * Add lets the name index refuse duplicates first, so names_ and pairs_ hold the same names.
 */
#include "exporter/attribute_set.h"

namespace vornet {

AttributeSet::AttributeSet(const AttributeSet& other) = default;

bool AttributeSet::Add(const Text& name, const Text& stored_value) {
  if (!names_.insert(name).second) return false;
  pairs_.emplace_back(name, stored_value);
  return true;
}

}  // namespace vornet
