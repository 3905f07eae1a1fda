// AttributeSet holds the pending attributes: names mapped to stored values
// (the value already wrapped in single quotes), in insertion order. A name is
// present at most once, compared exactly and case-sensitively.
#ifndef VORNET_EXPORTER_ATTRIBUTE_SET_H_
#define VORNET_EXPORTER_ATTRIBUTE_SET_H_

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vornet/runtime/text.h"

namespace vornet {

class AttributeSet {
 public:
  AttributeSet() = default;
  AttributeSet(const AttributeSet& other);
  AttributeSet& operator=(const AttributeSet&) = delete;

  // Adds the pair at the end; returns false, and changes nothing, when the
  // name is already present.
  bool Add(const Text& name, const Text& stored_value);

  std::size_t Count() const { return pairs_.size(); }
  const Text& Key(std::size_t position) const { return pairs_[position].first; }
  const Text& Item(std::size_t position) const { return pairs_[position].second; }

 private:
  std::vector<std::pair<Text, Text>> pairs_;
  // Views into the names held by pairs_ would dangle when pairs_ grows, so
  // the index keeps copies of the names.
  std::unordered_set<Text> names_;
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_ATTRIBUTE_SET_H_
