// What a partitioned export is checked for over each source: for a query
// ordered by its key, the document and the schema are the single export's,
// byte for byte, whether the bounds are read or given, whatever the ranges
// hold (NULL keys, empty ranges, skewed keys, keys outside the bounds).
#ifndef VORNET_TESTS_EXPORT_PARTITION_CASES_H_
#define VORNET_TESTS_EXPORT_PARTITION_CASES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/temp_dir.h"
#include "vornet/export/destination.h"
#include "export/partition.h"
#include "vornet/export/session.h"

namespace vornet::testing {

struct PartitionCase {
  const char* what;
  const char* query;  // ordered by its key column, NULLs first
  std::int32_t partitions;
  std::int32_t jobs;
  std::optional<std::string> lower;
  std::optional<std::string> upper;
  const char* column = "id";
};

// A split by the column into partitions ranges, jobs at once.
inline PartitionOptions Split(const std::string& column, std::int32_t partitions,
                              std::int32_t jobs) {
  PartitionOptions split;
  split.column = column;
  split.partitions = partitions;
  split.jobs = jobs;
  return split;
}

// The single export and the partitioned one of each case, to files with
// schemas, and to memory with the options given.
inline void ExpectTheSingleExportsBytes(const std::string& source, const PartitionCase& row,
                                        ExportOptions options = {}) {
  SCOPED_TRACE(row.what);
  TempDir dir;
  const bool schema = options.markup.well_formed && !options.number_rows;
  Session session(source);
  if (schema) options.schema = (dir / "single.xsd").string();
  FileDestination single((dir / "single.xml").string());
  const ExportResult whole = session.Export(row.query, single, options);

  PartitionOptions split = Split(row.column, row.partitions, row.jobs);
  split.lower_bound = row.lower;
  split.upper_bound = row.upper;
  if (schema) options.schema = (dir / "part.xsd").string();
  std::int64_t progress = 0;
  options.on_row = [&progress](std::int64_t rows) { progress = rows; };
  FileDestination parts((dir / "part.xml").string());
  const ExportResult split_result = ExportPartitioned(session, row.query, parts, options, split);

  EXPECT_EQ(ReadFile(dir / "part.xml"), ReadFile(dir / "single.xml"));
  if (schema) {
    EXPECT_EQ(ReadFile(dir / "part.xsd"), ReadFile(dir / "single.xsd"));
  }
  EXPECT_EQ(split_result.rows, whole.rows);
  EXPECT_EQ(progress, whole.rows);
  EXPECT_EQ(split_result.bytes, whole.bytes);
  EXPECT_EQ(split_result.replaced.count, whole.replaced.count);
  EXPECT_EQ(split_result.replaced.first_character, whole.replaced.first_character);
  EXPECT_EQ(DescribePlace(split_result.replaced.first_place),
            DescribePlace(whole.replaced.first_place));
}

// A partitioned export of query into a file that holds an old document
// fails in the range named by the message's start, and leaves the file as
// it was and nothing beside it.
inline void ExpectTheRangeToFail(const std::string& source, const std::string& query,
                                 const PartitionOptions& split, const std::string& named) {
  TempDir dir;
  std::ofstream(dir / "out.xml") << "old document";
  Session session(source);
  FileDestination file((dir / "out.xml").string());
  try {
    ExportPartitioned(session, query, file, {}, split);
    ADD_FAILURE() << "the export succeeded";
  } catch (const XmlError& error) {
    EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
    EXPECT_NE(error.Category(), ErrorCategory::kUsage) << error.what();
  }
  EXPECT_EQ(ReadFile(dir / "out.xml"), "old document");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_EXPORT_PARTITION_CASES_H_
