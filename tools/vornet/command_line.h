// The command line of the vornet tool: which command it asks for and, for
// export, the options of the export. Parsing checks the form of the command
// line only; whether the database can be reached or the query file exists is
// found out when the export runs.
#ifndef VORNET_TOOLS_VORNET_COMMAND_LINE_H_
#define VORNET_TOOLS_VORNET_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vornet/export/compression.h"
#include "vornet/export/export.h"
#include "vornet/export/export_error.h"
#include "export/partition.h"
#include "vornet/export/source_location.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/value_form.h"
#include "vornet/recordset/source_options.h"

namespace vornet::tool {

struct ExportOptions {
  SourceLocation source;
  // Exactly one of the two is set: the query text, or the file that holds it
  // ("-" for standard input).
  std::optional<std::string> query;
  std::optional<std::string> query_file;
  std::string start_tag = "Recordset";  // "" writes no start element
  std::string row_tag = "Row";
  bool number_rows = false;
  bool cdata = false;
  // In command-line order; they land on the start element.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::string> output;  // none: standard output
  std::uint32_t code_page = 65001;    // 65001 (UTF-8) or 1252
  bool quiet = false;
  // The builder's markup mode: on unless --raw, which writes names and
  // values as they are.
  MarkupSettings markup{.well_formed = true};
  // The form of values: the XML Schema forms unless --values classic or
  // --raw, which writes the library's own conversion.
  ValueForm values = ValueForm::kXsd;
  // Where --schema writes the XML Schema of the document; none: no schema.
  std::optional<std::string> schema;
  // How long a locked database is waited for before the export fails.
  std::int32_t busy_timeout_ms = 5000;
  // The statement's parameters, in command-line order.
  std::vector<QueryParameter> parameters;
  // How long connecting to a server and each read from it may take, in
  // seconds; 0 waits as long as the engine does.
  std::int32_t connect_timeout_seconds = 30;
  std::int32_t read_timeout_seconds = 0;
  // None: gzip when the output's name ends in ".gz", zstd for ".zst",
  // otherwise none.
  std::optional<Compression> compression;
  // The threads that compress; 0: the library's default.
  std::uint32_t compress_threads = 0;

  // The rows' shape: --attributes, --paths, --group, --skip-null-rows.
  vornet::ShapeOptions shape;

  // Namespaces, embedded XML, layout and charsets, as vornet::ExportOptions
  // has them; encoding is set for a charset other than the code pages.
  std::vector<std::pair<std::string, std::string>> namespaces;
  std::string prefix;
  std::string schema_location;
  std::vector<std::string> xml_columns;
  InvalidXmlMarkup invalid_xml = InvalidXmlMarkup::kError;
  DocumentLayout layout;
  std::string encoding;

  // --jobs N: the threads that make the rows into text; with a partition
  // column, the ranges read at once (default 1). None: the library's default.
  std::optional<std::int32_t> jobs;

  // A partitioned export (--partition-column and the options with it): the
  // query split by an integer key into ranges, jobs of them read at once.
  std::optional<std::string> partition_column;
  std::int32_t partitions = 1;
  std::optional<std::string> lower_bound;
  std::optional<std::string> upper_bound;
  // --partition K: range K alone, written to the output as a fragment with
  // its sidecar; none: every range, as one document.
  std::optional<std::int32_t> partition;

  bool operator==(const ExportOptions&) const = default;
};

// vornet assemble: fragments put together into one document.
struct AssembleOptions {
  std::vector<std::string> fragments;  // in document order
  std::optional<std::string> output;   // none: standard output
  std::optional<std::string> schema;
  bool quiet = false;

  bool operator==(const AssembleOptions&) const = default;
};

enum class Command { kHelp, kExportHelp, kVersion, kExport, kAssemble };

struct CommandLine {
  Command command = Command::kHelp;
  ExportOptions options;  // for kExport
  AssembleOptions assemble;  // for kAssemble
};

// A command line that does not have the tool's form; what() says what is
// wrong, for one line on standard error before the usage. The export API
// raises the same error for a SOURCE or options it does not accept.
using vornet::UsageError;

// The parameter that --param VALUE gives: named when VALUE is a prefix (':',
// '@' or '$'), a name (a letter or '_', then letters, digits and '_') and
// '='; positional otherwise. --param-text VALUE is always positional.
QueryParameter ParameterArgument(const std::string& value);

// Parses the arguments after the program name, bytes as the system passes
// them. An argument is an option only when it has an option's form ("-x",
// "--name", "--name=value"), so a query that starts with an SQL comment
// ("-- totals\nSELECT ...") is a query. Raises UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What the options ask of the export API: the document's options, and the
// source's (parameters, timeouts; --busy-timeout is the lock timeout).
vornet::ExportOptions LibraryOptionsOf(const ExportOptions& options);
SourceOptions SourceOptionsOf(const ExportOptions& options);
// The split of a partitioned export; meaningful when partition_column is set.
PartitionOptions PartitionOptionsOf(const ExportOptions& options);

// The arguments of an export command line that parses to exactly options:
// every option in its "--name=value" form, in a fixed order, the positional
// arguments after "--".
std::vector<std::string> CanonicalArguments(const ExportOptions& options);
std::vector<std::string> CanonicalArguments(const AssembleOptions& options);

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_COMMAND_LINE_H_
