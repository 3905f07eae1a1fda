// The plan of a partitioned export: the query's columns, learnt from the
// query run without its rows, the key checked among them, and the ranges of
// the key, split between the bounds given or read from the source.
#ifndef VORNET_EXPORT_PARTITION_PLAN_H_
#define VORNET_EXPORT_PARTITION_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/partition.h"
#include "export/partition_query.h"
#include "vornet/exporter/row_shape.h"
#include "vornet/exporter/xml_schema.h"

namespace vornet {

struct PartitionPlan {
  std::vector<KeyRange> ranges;
  std::vector<SchemaField> fields;  // the query's columns, without records
  KeyBounds bounds;                 // the bounds split, in the key's steps
  SqlDialect dialect;               // how the ranges' SQL is written
  std::optional<RowPlan> rows;      // the rows' shape; none for flat rows
  std::vector<bool> xml_fields;     // the fields of embedded XML, by position
};

// Opens the query's connections under cancellation's watch (the first is
// handed to options.on_open). Raises UsageError naming the key for a column
// that is not in the result, of a type or with bounds that cannot be split;
// and the source's errors.
PartitionPlan PlanPartitions(const Session& session, const std::string& query,
                             const ExportOptions& options, const PartitionOptions& partition,
                             Cancellation* cancellation);

}  // namespace vornet

#endif  // VORNET_EXPORT_PARTITION_PLAN_H_
