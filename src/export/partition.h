// Partitioned exports: the query's rows split by a key column (an integer,
// a number, a date or a timestamp) into ranges, each read on a connection
// of its own, several at once, and written as one document, the bytes of
// the single export of the same query, in any shape and document form, when
// the query is ordered by the key; or one range written alone
// as a fragment (its rows, with a sidecar that describes them), which
// assemble.h puts together with the others into that document.
//   vornet::Session session("postgresql://app@db/sales");
//   vornet::PartitionOptions split{.column = "id", .partitions = 8, .jobs = 8};
//   vornet::FileDestination file("orders.xml");
//   vornet::ExportPartitioned(session, "SELECT * FROM orders ORDER BY id", file, {}, split);
#ifndef VORNET_EXPORT_PARTITION_H_
#define VORNET_EXPORT_PARTITION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vornet/export/destination.h"
#include "vornet/export/export.h"
#include "vornet/export/session.h"

namespace vornet {

struct PartitionOptions {
  // The key: a column of the query's result, of an integer, numeric, date
  // or timestamp type, named as the result names it.
  std::string column;
  std::int32_t partitions = 1;  // the number of ranges, 1 or more
  // The keys to split, in the key's own form ("-5", "12.5", "2024-01-01",
  // "2024-01-01 10:30:00"); both or neither. Without them
  // they are read from the source (the least and the greatest key). Keys
  // outside them are not lost: those below go to the first range, those
  // above to the last, and NULL keys to the first.
  std::optional<std::string> lower_bound;
  std::optional<std::string> upper_bound;
  // How many ranges run at once, each on a connection of its own, 1 or more.
  std::int32_t jobs = 1;
  // Where the ranges wait, in files of their own, until they are written in
  // key order; "": the output file's folder, or else TMPDIR or /tmp. The
  // files are unlinked as they are made, so nothing stays behind.
  std::string temporary_folder;
};

// Raises UsageError for options that do not go together: an empty column,
// a count below 1, one bound without the other, numbered rows (each range
// would number its rows from 1; run the export whole to number them), a
// group whose outermost first key is not the column (a range boundary
// would cut it).
void CheckPartitionOptions(const ExportOptions& options, const PartitionOptions& partition);

// Exports query through session as Session::Export does, range by range:
// the declaration and the start element once, the ranges in key order, in
// each range the rows in the order the query gives them, the schema and the
// replaced-characters report those of the whole export. on_open is called
// with the first connection, and on_row on the calling thread with the rows
// written by all ranges so far. Raises as Session::Export does, and
// UsageError for a key column that is not in the result or whose type or
// bounds cannot be split; the first range that fails stops the others and
// its error is raised with the range named ("range 2 of 4 (id >= 250 AND id
// < 500): ..."); Cancel stops every range.
ExportResult ExportPartitioned(Session& session, std::string_view query, Destination& destination,
                               const ExportOptions& options, const PartitionOptions& partition);

// Exports range part (1 to partitions) of query as a fragment: its rows
// alone, uncompressed, to the file fragment (replaced as FileDestination
// replaces it), and its sidecar to SidecarPath(fragment). Raises as
// ExportPartitioned does, and UsageError for a part out of range, for a
// schema (assemble writes it) and for compression.
ExportResult ExportFragment(Session& session, std::string_view query, const std::string& fragment,
                            const ExportOptions& options, const PartitionOptions& partition,
                            std::int32_t part);

// The sidecar of a fragment: its name with ".fragment" after it.
std::string SidecarPath(const std::string& fragment);

}  // namespace vornet

#endif  // VORNET_EXPORT_PARTITION_H_
