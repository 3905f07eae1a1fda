// vornet: the command-line tool. Its one verb, export, writes the result of a
// query against a SQLite file, a PostgreSQL, MariaDB or MySQL server, or an
// ODBC data source as the document that clsVornet builds for it. The work is
// the export API's (src/export); the tool parses, calls and reports.
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line.h"
#include "export/assemble.h"
#include "vornet/export/destination.h"
#include "vornet/export/export_error.h"
#include "export/partition.h"
#include "vornet/export/session.h"
#include "vornet/export/temporary_files.h"
#include "interruption.h"
#include "progress_line.h"
#include "query_file.h"
#include "recordset/password_mask.h"
#include "tool_report.h"
#include "usage.h"
#include "vornet/vornet.h"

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

// Whether a SQLite error is the one named: by its native code, an extended
// code ("SQLITE_IOERR_READ") included, or by its number where the source
// gives no native code.
bool IsSqliteError(const XmlError& error, std::string_view name, std::int32_t number) {
  const std::string& code = error.NativeCode();
  if (code.empty()) return error.Number() == number;
  return code.compare(0, name.size(), name) == 0 &&
         (code.size() == name.size() || code[name.size()] == '_');
}

// Raises the error of a SQLite file that did not open again with the file
// named when it is about the file rather than the query; returns otherwise.
// (A server's connection text may hold a password, so only a file is named.)
void RaiseNamingTheDatabase(const XmlError& error, const ExportOptions& options) {
  if (dynamic_cast<const ExportError*>(&error) != nullptr) return;  // names its file already
  const std::string database = Quoted(options.source.target);
  if (IsSqliteError(error, "SQLITE_BUSY", 5)) {
    throw ExportError(error.Number(),
                      "database " + database + " is locked by another connection; waited " +
                          std::to_string(options.busy_timeout_ms) +
                          " ms (--busy-timeout MS waits longer)",
                      error.Category());
  }
  if (IsSqliteError(error, "SQLITE_IOERR", 10) || IsSqliteError(error, "SQLITE_CORRUPT", 11) ||
      IsSqliteError(error, "SQLITE_CANTOPEN", 14) || IsSqliteError(error, "SQLITE_NOTADB", 26)) {
    throw ExportError(error.Number(), "cannot open database " + database + ": " + error.what(),
                      error.Category());
  }
}

void RunExport(ExportOptions& options, ProgressLine& progress) {
  const std::string query =
      options.query.has_value() ? *options.query : ReadQueryFile(*options.query_file);
  const bool from_file = options.source.kind == SourceLocation::Kind::kSqlite;
  // A server's client library may read a password from the environment or
  // a file the SOURCE does not name.
  if (!from_file) KeepOutOfCoreDumps();
  Session session(options.source, SourceOptionsOf(options));
  const bool to_file = options.output.has_value() && *options.output != "-";
  std::optional<FileDestination> file;
  std::optional<DescriptorDestination> standard_output;
  Destination& destination = to_file ? static_cast<Destination&>(file.emplace(*options.output))
                                     : standard_output.emplace();

  vornet::ExportOptions library = LibraryOptionsOf(options);
  bool opened = false;
  library.on_open = [&options, &opened, from_file](RecordsetSource& source) {
    opened = true;
    // Connected: the source keeps what it needs, the tool's copy goes.
    if (!from_file) ErasePassword(options.source.target);
    std::cerr << SuperuserWarning(source);
    if (!options.markup.well_formed) std::cerr << DuplicateNameWarning(source);
  };
  library.on_row = [&progress](std::int64_t rows) { progress.Update(rows); };
  ExportResult result;
  try {
    const CancelOnInterrupt cancel_on_interrupt(session.cancellation());
    if (options.partition.has_value()) {
      result = ExportFragment(session, query, *options.output, library,
                              PartitionOptionsOf(options), *options.partition);
    } else if (options.partition_column.has_value()) {
      result = ExportPartitioned(session, query, destination, library, PartitionOptionsOf(options));
    } else {
      result = session.Export(query, destination, library);
    }
  } catch (const XmlError& error) {
    if (!opened && from_file) {
      RaiseNamingTheDatabase(error, options);
    }
    throw;
  }
  progress.Finish(result.rows);
  ReportReplacements(result.replaced);
}

void RunAssemble(const AssembleOptions& options) {
  const bool to_file = options.output.has_value() && *options.output != "-";
  std::optional<FileDestination> file;
  std::optional<DescriptorDestination> standard_output;
  Destination& destination = to_file ? static_cast<Destination&>(file.emplace(*options.output))
                                     : standard_output.emplace();
  Cancellation cancellation;
  const CancelOnInterrupt cancel_on_interrupt(cancellation);
  const ExportResult result =
      AssembleFragments(options.fragments, destination, options.schema, &cancellation);
  ReportReplacements(result.replaced);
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
    case Command::kAssemble:
      break;
  }
  // The temporary files of the export are where the signal handler can
  // remove them.
  SetTemporaryFileHooks({CreatePendingFile, ClearPendingFile});
  ProgressLine progress(stderr, command_line.command == Command::kExport &&
                                     ShowsProgress(command_line.options));
  try {
    if (command_line.command == Command::kAssemble) {
      RunAssemble(command_line.assemble);
      return kExitSuccess;
    }
    RunExport(command_line.options, progress);
    return kExitSuccess;
  } catch (const UsageError& error) {
    // What the export refuses before it starts, such as a kind of source
    // this build lacks.
    progress.Abandon();
    std::cerr << "vornet: " << error.what() << "\n";
    return kExitUsage;
  } catch (const XmlError& error) {
    progress.Abandon();
    std::cerr << ErrorReport(error);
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
  for (int i = 1; i < argc; ++i) holds_password |= vornet::HidePasswordsInPlace(argv[i]);
  if (holds_password) vornet::tool::KeepOutOfCoreDumps();
  return vornet::tool::Main(std::move(arguments));
}
