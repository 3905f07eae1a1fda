#include "export/partition_plan.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "export/export_error.h"
#include "recordset/data_type.h"
#include "runtime/ascii_case.h"

namespace vornet {
namespace {

std::int64_t ParseBound(const std::string& text, const char* which, const std::string& column) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    throw UsageError(std::string("the ") + which + " bound '" + text +
                     "' is no 64-bit integer, which the key column '" + column + "' needs");
  }
  return value;
}

// What keeps a column's type from being split; "" for an integer type,
// nullptr for a type that does not say (a SQLite expression), whose values
// decide.
const char* TypeProblem(std::int32_t type) {
  switch (type) {
    case adTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt:
      return "";
    case adEmpty:
    case adVariant:
      return nullptr;
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
      return "a number with a fraction";
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adFileTime:
      return "a date or time";
    case adBoolean:
      return "a Boolean";
    default:
      return "text or bytes";
  }
}

[[noreturn]] void RefuseKeyType(const std::string& column, const char* what) {
  throw UsageError("the key column '" + column + "' holds " + what +
                   ", which cannot be split into ranges; give an integer column");
}

// Opens a statement's recordset under the cancellation's watch and hands it
// to use.
template <typename Use>
void WithStatement(const SourceLocation& location, const SourceOptions& base,
                   const PartitionStatement& statement, Cancellation* cancellation, Use use) {
  SourceOptions options = base;
  options.parameters = statement.parameters;
  const std::shared_ptr<RecordsetSource> recordset =
      MakeSource(location, FromUtf8(statement.sql), std::move(options));
  std::optional<Cancellation::Watch> watch;
  if (cancellation != nullptr) watch.emplace(*cancellation, recordset);
  recordset->Open();
  use(*recordset);
  if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
}

}  // namespace

PartitionPlan PlanPartitions(const Session& session, const std::string& query,
                             const ExportOptions& options, const PartitionOptions& partition,
                             Cancellation* cancellation) {
  const SourceLocation& location = session.location();
  const SourceOptions& source = session.source_options();
  PartitionPlan plan;
  const char* problem = "";
  WithStatement(
      location, source, ProbeStatement(query, source.parameters), cancellation,
      [&](RecordsetSource& recordset) {
        if (options.on_open) options.on_open(recordset);
        plan.fields = SchemaFieldsOf(recordset, {});
        const Text wanted = FromUtf8(partition.column);
        const bool folds = location.kind == SourceLocation::Kind::kSqlite ||
                           location.kind == SourceLocation::Kind::kMariadb;
        const SchemaField* key = nullptr;
        for (const SchemaField& field : plan.fields) {
          if (field.name == wanted) key = &field;
        }
        for (const SchemaField& field : plan.fields) {
          if (key == nullptr && folds && field.name.size() == wanted.size() &&
              std::equal(field.name.begin(), field.name.end(), wanted.begin(),
                         [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); })) {
            key = &field;
          }
        }
        if (key == nullptr) {
          std::string names;
          for (const SchemaField& field : plan.fields) {
            names += (names.empty() ? "" : ", ") + ToUtf8(field.name);
          }
          throw UsageError("the key column '" + partition.column +
                           "' is not a column of the query's result (" + names + ")");
        }
        problem = TypeProblem(key->data_type);
      });
  if (problem != nullptr && *problem != '\0') RefuseKeyType(partition.column, problem);

  std::int64_t lower = 0;
  std::int64_t upper = 0;
  if (partition.lower_bound.has_value()) {
    lower = ParseBound(*partition.lower_bound, "lower", partition.column);
    upper = ParseBound(*partition.upper_bound, "upper", partition.column);
    if (lower > upper) {
      throw UsageError("the lower bound " + *partition.lower_bound + " is above the upper bound " +
                       *partition.upper_bound);
    }
  } else {
    WithStatement(
        location, source,
        BoundsStatement(location.kind, query, partition.column, source.parameters), cancellation,
        [&](RecordsetSource& recordset) {
          if (recordset.Eof()) return;
          const Value least = recordset.FieldValue(0);
          const Value greatest = recordset.FieldValue(1);
          // No key but NULL: every row goes to the first range.
          if (least.IsNull() || greatest.IsNull()) return;
          if (least.kind() != Value::Kind::kInteger || greatest.kind() != Value::Kind::kInteger) {
            RefuseKeyType(partition.column, "values that are no integers");
          }
          lower = least.integer();
          upper = greatest.integer();
        });
  }
  plan.ranges = SplitKeyRange(lower, upper, partition.partitions);
  plan.lower = lower;
  plan.upper = upper;
  return plan;
}

}  // namespace vornet
