/*
 * Works out how a query's rows are divided by a key column. PlanPartitions first runs the query
 * without rows to learn its columns, the quoting and the key's type, then takes the bounds from
 * the options or from a second statement, and last splits them into ranges. Both statements go
 * through WithStatement, which opens a recordset, lends it to a callback and checks for
 * cancellation. The first has to finish before the second, whose SQL needs the dialect that the
 * first filled in.
 */
#include "export/partition_plan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "vornet/export/export_error.h"
#include "export/export_run.h"
#include "runtime/ascii_case.h"

#if VORNET_HAVE_ODBC
#include "vornet/recordset/odbc_recordset.h"
#endif

namespace vornet {
namespace {

// The character that quotes identifiers in the SQL of the open source
// that MakeSource made for location.
char IdentifierQuote(const SourceLocation& location, RecordsetSource& open) {
  switch (location.kind) {
    case SourceLocation::Kind::kMariadb:
      return '`';
    case SourceLocation::Kind::kOdbc:
#if VORNET_HAVE_ODBC
      // The cast relies on open having been made for this location; a recordset of another class
      // would be undefined behaviour.
      return static_cast<OdbcRecordset&>(open).IdentifierQuote();
#else
      break;
#endif
    case SourceLocation::Kind::kPostgres:
    case SourceLocation::Kind::kSqlite:
      break;
  }
  // Keeps a build without ODBC from warning about an unused parameter.
  static_cast<void>(open);
  return '"';
}

[[noreturn]] void RefuseKeyType(const std::string& column, const char* what) {
  throw UsageError("the key column '" + column + "' holds " + what +
                   ", which cannot be split into ranges; give an integer, number, date or "
                   "timestamp column");
}

// Opens a statement's recordset under the cancellation's watch and hands it
// to use.
template <typename Use>
void WithStatement(const SourceLocation& location, const SourceOptions& base,
                   const PartitionStatement& statement, Cancellation* cancellation, Use use) {
  // A copy, because the statement's own parameters replace those in the session's options.
  SourceOptions options = base;
  options.parameters = statement.parameters;
  const std::shared_ptr<RecordsetSource> recordset =
      MakeSource(location, FromUtf8(statement.sql), std::move(options));
  std::optional<Cancellation::Watch> watch;
  // Set up before Open, so that the watch covers the opening as well as the reading. Being
  // declared after the recordset, it is also destroyed before that handle.
  if (cancellation != nullptr) watch.emplace(*cancellation, recordset);
  recordset->Open();
  use(*recordset);
  // Checked after a normal return too, so that a result cut short is not taken for a whole one. An
  // error thrown by Open or use passes on as it is.
  if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
}

}  // namespace

PartitionPlan PlanPartitions(const Session& session, const std::string& query,
                             const ExportOptions& options, const PartitionOptions& partition,
                             Cancellation* cancellation) {
  const SourceLocation& location = session.location();
  const SourceOptions& source = session.source_options();
  PartitionPlan plan;
  const char* problem = nullptr;
  KeyFamily family = KeyFamily::kAny;
  WithStatement(
      location, source, ProbeStatement(query, source.parameters), cancellation,
      [&](RecordsetSource& recordset) {
        if (options.on_open) options.on_open(recordset);
        plan.dialect = {location.kind, IdentifierQuote(location, recordset)};
        plan.fields = SchemaFieldsOf(recordset, {});
        plan.xml_fields = XmlFieldsOf(recordset, options);
        if (!options.shape.Flat()) plan.rows = PlanOf(options, recordset);
        const Text wanted = FromUtf8(partition.column);
        const bool folds = location.kind == SourceLocation::Kind::kSqlite ||
                           location.kind == SourceLocation::Kind::kMariadb;
        const SchemaField* key = nullptr;
        for (const SchemaField& field : plan.fields) {
          // An exact match wins over a folded one: with columns "ID" and "id", the name "id" finds
          // the second. The pointer goes into plan.fields, which must not change while key is in
          // use.
          if (field.name == wanted) key = &field;
        }
        for (const SchemaField& field : plan.fields) {
          // The first folded match is kept, so "Id" finds "ID" there. Just ASCII letters fold, and
          // for PostgreSQL and ODBC the name has to match exactly.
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
        // The problem is only noted here and raised once WithStatement has returned, so a
        // cancellation is reported before it. It points to a string literal and outlives the
        // recordset.
        problem = KeyTypeProblem(key->data_type, family);
      });
  if (problem != nullptr) RefuseKeyType(partition.column, problem);

  // Without a key but NULL every row is in the first range; the others
  // still compare with a boundary of the key's own type.
  if (family == KeyFamily::kNumber) plan.bounds.key.kind = KeyKind::kNumber;
  if (family == KeyFamily::kDate || family == KeyFamily::kDateTime) {
    plan.bounds.key.kind = KeyKind::kDate;
  }
  if (partition.lower_bound.has_value()) {
    // The two bounds come as a pair: a lower one means that the upper one is set as well.
    plan.bounds =
        BoundsFromText(family, *partition.lower_bound, *partition.upper_bound, partition.column);
  } else {
    WithStatement(location, source,
                  BoundsStatement(plan.dialect, query, partition.column, source.parameters),
                  cancellation, [&](RecordsetSource& recordset) {
                    // Returning early leaves the bounds at 0 to 0 in the kind chosen above.
                    if (recordset.Eof()) return;
                    const Value least = recordset.FieldValue(0);
                    const Value greatest = recordset.FieldValue(1);
                    // No key but NULL: every row goes to the first range.
                    if (least.IsNull() || greatest.IsNull()) return;
                    plan.bounds = BoundsFromValues(family, least, greatest, partition.column);
                  });
  }
  // Needs at least one partition. Bounds left at 0 to 0 put each boundary at 0, which is
  // 1970-01-01 for a date key.
  plan.ranges = SplitKeyRange(plan.bounds.lower, plan.bounds.upper, partition.partitions);
  return plan;
}

}  // namespace vornet
