// vornet: the command-line tool. Its one verb, export, writes the result of a
// query against a SQLite file, a PostgreSQL, MariaDB or MySQL server, or an
// ODBC data source as the document that clsVornet builds for it.
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line.h"
#include "database_file.h"
#include "exporter/xml_errs.h"
#include "interruption.h"
#include "output_path.h"
#include "output_target.h"
#include "progress_line.h"
#include "query_file.h"
#include "recordset/password_mask.h"
#include "source_location.h"
#include "streaming_export.h"
#include "tool_error.h"
#include "usage.h"
#include "vornet.h"

namespace vornet::tool {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// While the process may hold a password, it dumps no core that would hold
// it too, and other processes of the same user may not read its memory or
// environment (/proc/PID/mem, /proc/PID/environ) nor trace it.
void KeepOutOfCoreDumps() {
#if defined(__linux__)
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

ExportShape ShapeOf(const ExportOptions& options) {
  ExportShape shape;
  shape.start_tag = FromUtf8(options.start_tag);
  shape.row_tag = FromUtf8(options.row_tag);
  shape.number_rows = options.number_rows;
  shape.cdata = options.cdata;
  shape.markup = options.markup;
  shape.values = options.values;
  for (const auto& [name, value] : options.attributes) {
    shape.attributes.emplace_back(FromUtf8(name), FromUtf8(value));
  }
  return shape;
}

// The schema of the document the export wrote, from what each field held.
void WriteSchema(const ExportShape& shape, std::uint32_t code_page, std::vector<SchemaField> fields,
                 const std::vector<ColumnRecord>& records, OutputTarget& target) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Every record is written in full, so a field that wrote nothing yet
    // was never reached: there were no rows.
    fields[i].recorded = i < records.size();
    if (fields[i].recorded) fields[i].record = records[i];
  }
  SchemaShape schema;
  schema.start_tag = shape.start_tag;
  for (const auto& attribute : shape.attributes) schema.attribute_names.push_back(attribute.first);
  schema.row_tag = shape.row_tag;
  schema.fields = std::move(fields);
  schema.nulls = shape.markup.null_markup;
  schema.charset = MarkupCharsetFor(code_page);
  const std::string text = ToUtf8(XmlSchemaText(schema));
  target.Write(text.data(), text.size());
}

// Data was changed to make the document well-formed: the user hears of it
// even with --quiet, which silences only the progress line.
void ReportReplacements(const InvalidCharacterReport& replaced) {
  if (replaced.count == 0) return;
  char first[16];
  std::snprintf(first, sizeof first, "U+%04X", static_cast<unsigned>(replaced.first_character));
  std::cerr << "vornet: replaced " << replaced.count
            << (replaced.count == 1 ? " character" : " characters")
            << " that XML cannot carry with U+FFFD; the first, " << first << ", in "
            << ToUtf8(DescribePlace(replaced.first_place)) << "\n";
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The result codes of SQLite that are about the database file rather than
// the query, so the error line names the file. (A server's connection text
// may hold a password, so only a file is named.)
constexpr std::int32_t kBusy = 5;
constexpr std::int32_t kIoError = 10;
constexpr std::int32_t kCorrupt = 11;
constexpr std::int32_t kCannotOpen = 14;
constexpr std::int32_t kNotADatabase = 26;

// Raises the error again with the file named when it is about the file;
// returns otherwise.
void RaiseNamingTheDatabase(const XmlError& error, const ExportOptions& options) {
  const std::string database = Quoted(options.source.target);
  switch (error.Number()) {
    case kBusy:
      throw ToolError(kBusy, "database " + database + " is locked by another connection; waited " +
                                 std::to_string(options.busy_timeout_ms) +
                                 " ms (--busy-timeout MS waits longer)");
    case kIoError:
    case kCorrupt:
    case kCannotOpen:
    case kNotADatabase:
      throw ToolError(error.Number(),
                      "cannot open database " + database + ": " + ToUtf8(error.Description()));
    default:
      return;
  }
}

void RunExport(ExportOptions& options, ProgressLine& progress) {
  const std::string query =
      options.query.has_value() ? *options.query : ReadQueryFile(*options.query_file);
  // Everything about the files is checked before anything runs: it costs
  // nothing, while opening runs the query up to its first row.
  const bool from_file = options.source.kind == SourceLocation::Kind::kSqlite;
  const bool to_file = options.output.has_value() && *options.output != "-";
  const OutputPlace place = to_file ? ResolveOutput(*options.output) : StandardOutputPlace();
  std::optional<OutputPlace> schema_place;
  if (options.schema.has_value()) {
    schema_place = ResolveOutput(*options.schema);
    // The later rename would put the schema where the document was.
    if (SameFile(place, *schema_place)) {
      throw ToolError(ERR_FILENAME_INVALID, "cannot write " + ShownOutput(*options.schema) +
                                                ": it is the --output file too; give --schema "
                                                "another name");
    }
  }
  if (from_file) {
    const DatabaseFile database = InspectDatabaseFile(options.source.target);
    RefuseOutputOverDatabase(place, database);
    if (schema_place.has_value()) RefuseOutputOverDatabase(*schema_place, database);
  }
  const Compression compression = options.compression.value_or(
      to_file && EndsWith(*options.output, ".gz") ? Compression::kGzip : Compression::kNone);
  OutputTarget target = OutputTarget::Open(place, compression);
  // The schema goes beside the document the same way: written under a
  // temporary name, in place only once the export has succeeded.
  std::optional<OutputTarget> schema_target;
  if (schema_place.has_value()) {
    schema_target.emplace(OutputTarget::Open(*schema_place, Compression::kNone));
  }
  // A server's client library may read a password from the environment or
  // a file the SOURCE does not name.
  if (!from_file) KeepOutOfCoreDumps();
  const Source source = MakeSource(options.source, query, options.busy_timeout_ms);
  std::optional<CancelOnInterrupt> cancel_on_interrupt;
  if (source.cancel != nullptr) cancel_on_interrupt.emplace(source.cancel, *source.recordset);
  // Opened here rather than by the builder, which would turn the database's
  // own error into ERR_NOT_OPEN.
  try {
    source.recordset->Open();
  } catch (const XmlError& error) {
    if (from_file) RaiseNamingTheDatabase(error, options);
    throw;
  }
  // Connected: the recordset keeps what it needs, the tool's copy goes.
  if (!from_file) ErasePassword(options.source.target);
  // The fields are read before the export, while the recordset has its
  // first row; their record comes from the export itself.
  std::vector<SchemaField> fields;
  if (schema_target.has_value()) fields = SchemaFieldsOf(*source.recordset, {});
  InvalidCharacterReport replaced;
  std::vector<ColumnRecord> records;
  const ExportShape shape = ShapeOf(options);
  const std::int64_t rows =
      StreamExport(source.recordset, shape, target, options.code_page, progress, &replaced,
                   schema_target.has_value() ? &records : nullptr);
  if (schema_target.has_value()) {
    WriteSchema(shape, options.code_page, std::move(fields), records, *schema_target);
  }
  target.Commit();
  if (schema_target.has_value()) schema_target->Commit();
  progress.Finish(rows);
  ReportReplacements(replaced);
}

// The progress line is for a person watching a terminal: not in a pipe or a
// file, and not when the document itself is being written to that terminal.
bool ShowsProgress(const ExportOptions& options) {
  if (options.quiet || ::isatty(STDERR_FILENO) == 0) return false;
  const bool to_standard_output = !options.output.has_value() || *options.output == "-";
  return !(to_standard_output && ::isatty(STDOUT_FILENO) != 0);
}

int Main(std::vector<std::string> arguments) {
  CommandLine command_line;
  try {
    command_line = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    std::cerr << "vornet: " << error.what() << "\n" << ShortUsage();
    return kExitUsage;
  }
  for (std::string& argument : arguments) ErasePassword(argument);
  switch (command_line.command) {
    case Command::kHelp:
      std::cout << GeneralHelp();
      return kExitSuccess;
    case Command::kExportHelp:
      std::cout << ExportHelp();
      return kExitSuccess;
    case Command::kVersion:
      std::cout << "vornet " << VORNET_VERSION << "\n";
      return kExitSuccess;
    case Command::kExport:
      break;
  }
  ProgressLine progress(stderr, ShowsProgress(command_line.options));
  try {
    RunExport(command_line.options, progress);
    return kExitSuccess;
  } catch (const ToolError& error) {
    progress.Abandon();
    std::cerr << "vornet: error " << error.Number() << ": " << error.what() << "\n";
  } catch (const XmlError& error) {
    progress.Abandon();
    std::cerr << "vornet: error " << error.Number() << ": " << ToUtf8(error.Description()) << "\n";
  } catch (const std::bad_alloc&) {
    // The runtime's number for it, so that scripts tell it from other failures.
    progress.Abandon();
    std::cerr << "vornet: error 7: Out of memory (a row needs more memory than the process may "
                 "have)\n";
  } catch (const std::exception& error) {
    progress.Abandon();
    std::cerr << "vornet: " << error.what() << "\n";
  }
  return kExitFailure;
}

}  // namespace
}  // namespace vornet::tool

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Other users can read the command line for as long as the export runs.
  bool holds_password = false;
  for (int i = 1; i < argc; ++i) holds_password |= vornet::tool::HidePasswordsInPlace(argv[i]);
  if (holds_password) vornet::tool::KeepOutOfCoreDumps();
  return vornet::tool::Main(std::move(arguments));
}
