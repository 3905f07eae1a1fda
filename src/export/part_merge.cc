/*
 * Folds each part's outcome into running totals, using the rows counted so far as the offset for
 * the next part.
 */
#include "export/part_merge.h"

namespace vornet {

void PartMerger::Add(const PartOutcome& part) {
  if (part.replaced.count > 0) {
    if (replaced_.count == 0) {
      replaced_.first_character = part.replaced.first_character;
      replaced_.first_place = part.replaced.first_place;
      // After 100 rows, a part's row 3 becomes 103; row 0 stays 0.
      if (replaced_.first_place.row > 0) replaced_.first_place.row += rows_;
    }
    replaced_.count += part.replaced.count;
  }
  // Only grows, so a part without records leaves the merged ones intact.
  if (records_.size() < part.records.size()) records_.resize(part.records.size());
  for (std::size_t i = 0; i < part.records.size(); ++i) records_[i].Merge(part.records[i]);
  rows_ += part.rows;
  row_bytes_ += part.bytes;
}

}  // namespace vornet
