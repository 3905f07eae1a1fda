// A document made in parts (the ranges of a partitioned export, fragments
// assembled) reports as the whole export of its rows would: the rows
// counted over the parts, the replaced characters summed with the first of
// them in document order, and each field's record merged over the parts,
// so that the schema made from it is the whole export's.
#ifndef VORNET_EXPORT_PART_MERGE_H_
#define VORNET_EXPORT_PART_MERGE_H_

#include <cstdint>
#include <vector>

#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/xml_schema.h"

namespace vornet {

// What one part wrote.
struct PartOutcome {
  std::int64_t rows = 0;
  std::uint64_t bytes = 0;  // the part's row bytes
  // Its rows numbered from 1 within the part.
  InvalidCharacterReport replaced;
  std::vector<ColumnRecord> records;  // empty when the part had no rows
};

class PartMerger {
 public:
  // frame_replaced: what the start element's attributes held, which come
  // before every row.
  explicit PartMerger(const InvalidCharacterReport& frame_replaced) : replaced_(frame_replaced) {}

  // Adds the next part in document order.
  void Add(const PartOutcome& part);

  std::int64_t rows() const { return rows_; }
  std::uint64_t row_bytes() const { return row_bytes_; }
  // The first place numbers rows over the whole document.
  const InvalidCharacterReport& replaced() const { return replaced_; }
  // By field position; empty when no part had rows.
  const std::vector<ColumnRecord>& records() const { return records_; }

 private:
  std::int64_t rows_ = 0;
  std::uint64_t row_bytes_ = 0;
  InvalidCharacterReport replaced_;
  std::vector<ColumnRecord> records_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_PART_MERGE_H_
