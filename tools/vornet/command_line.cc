/*
 * Turns the tool's argument list into a CommandLine, and parsed options back into an argument
 * list. ParseCommandLine picks the command by the first argument; for export and assemble a loop
 * then tells options from positional arguments and converts each value as it is met, throwing
 * UsageError for what it cannot take. Rules that span several options are checked after the loop,
 * so the order in which they were typed does not matter there. The finished ExportOptions is then
 * split by LibraryOptionsOf, PartitionOptionsOf and SourceOptionsOf, while CanonicalArguments
 * writes the options out in a fixed order, in spellings that the parser reads.
 */
#include "command_line.h"

#include <limits>
#include <string_view>
#include <utility>

#include "runtime/ascii_case.h"

namespace vornet::tool {
namespace {

// Folds through AsciiLower on a copy, so the callers can still quote the name as it was typed in
// their error text. Only --newline and --compress values go through it; the other named values
// must match in case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

void ParseEncoding(const std::string& name, ExportOptions& options) {
  if (name.empty()) throw UsageError("option --encoding needs a charset name");
  // One lookup fills both code_page and encoding, so a second --encoding replaces the whole of the
  // first. CanonicalArguments relies on the pair: it writes encoding when that is not empty and
  // otherwise derives a name from code_page.
  NamedCharset charset = CharsetNamed(name);
  options.code_page = charset.code_page;
  options.encoding = std::move(charset.encoding);
}

// URI, or PREFIX=URI: a prefix holds neither ":" nor "/", which every URI
// with an "=" in it has before it.
std::pair<std::string, std::string> ParseNamespace(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || text.find_first_of(":/") < equals) {
    return {std::string(), text};
  }
  // Only a text such as "=uri" gets here with an empty prefix. It is refused because an empty
  // prefix in the result already means that none was given.
  if (equals == 0) throw UsageError("--namespace needs URI or PREFIX=URI, got '" + text + "'");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// Appends to columns instead of replacing them, so repeated --xml-columns options add up in the
// order given. CanonicalArguments depends on this when it writes one option for each column.
void ParseXmlColumns(const std::string& text, std::vector<std::string>& columns) {
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    // For the last name comma is npos, and npos - from is still a count past the end, which substr
    // cuts to the rest of the text. from is at most text.size(), so a trailing comma gives an
    // empty name here and not an out-of-range error.
    const std::string name = text.substr(from, comma - from);
    if (name.empty()) throw UsageError("--xml-columns needs NAME,..., got '" + text + "'");
    columns.push_back(name);
    if (comma == std::string::npos) return;
    from = comma + 1;
  }
}

InvalidXmlMarkup ParseInvalidXml(const std::string& name) {
  if (name == "error") return InvalidXmlMarkup::kError;
  if (name == "escape") return InvalidXmlMarkup::kEscape;
  throw UsageError("unknown --invalid-xml '" + name + "' (use error or escape)");
}

Newline ParseNewline(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "crlf") return Newline::kCrLf;
  if (lower == "lf") return Newline::kLf;
  throw UsageError("unknown --newline '" + name + "' (use crlf or lf)");
}

// The names accepted here are also written by CanonicalArguments from its kNullNames table; a new
// form needs a place in both. The match is exact, so "Nil" is refused.
NullMarkup ParseNull(const std::string& name) {
  if (name == "empty") return NullMarkup::kEmptyElement;
  if (name == "nil") return NullMarkup::kNil;
  if (name == "omit") return NullMarkup::kOmit;
  throw UsageError("unknown --null '" + name + "' (use empty, nil or omit)");
}

InvalidCharacterMarkup ParseInvalidCharacters(const std::string& name) {
  if (name == "replace") return InvalidCharacterMarkup::kReplace;
  if (name == "error") return InvalidCharacterMarkup::kError;
  throw UsageError("unknown --invalid-chars '" + name + "' (use replace or error)");
}

ValueForm ParseValues(const std::string& name) {
  if (name == "xsd") return ValueForm::kXsd;
  if (name == "classic") return ValueForm::kClassic;
  throw UsageError("unknown --values '" + name + "' (use xsd or classic)");
}

Compression ParseCompression(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "gzip") return Compression::kGzip;
  if (lower == "zstd") return Compression::kZstd;
  if (lower == "none") return Compression::kNone;
  throw UsageError("unknown compression '" + name + "' (use gzip, zstd or none)");
}

// A count of milliseconds or seconds, 0 to 2^31 - 1.
std::int32_t ParseCount(std::string_view name, const std::string& value, const char* unit) {
  std::int64_t number = 0;
  // Ten characters hold at most 9999999999, which a 64-bit number takes without overflow, so the
  // range can be tested after the loop. The limit counts leading zeros too: "0000000005" is 5, but
  // one more zero in front is refused.
  bool valid = !value.empty() && value.size() <= 10;
  for (char c : value) {
    // Once a character fails, valid stays false and number stops growing. A sign or a space is no
    // digit, so "-1" and " 1" are refused and the result is never negative.
    valid = valid && c >= '0' && c <= '9';
    if (valid) number = number * 10 + (c - '0');
  }
  // 2147483647 passes and 2147483648 is refused, so the cast to 32 bits below loses nothing.
  if (!valid || number > std::numeric_limits<std::int32_t>::max()) {
    throw UsageError("option " + std::string(name) + " needs a number of " + unit + ", got '" +
                     value + "'");
  }
  return static_cast<std::int32_t>(number);
}

// Whether an argument has the form of an option: "-x", "--name" or
// "--name=value", names made of letters, digits and dashes. Anything else
// that starts with a dash (an SQL comment, a negative number) is positional.
bool HasOptionForm(const std::string& argument) {
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // A lone "--" also has two characters but no letter in second place, so it is not an option
  // here; the parsing loops test for it themselves before they call this. "-5" fails in the same
  // way and stays positional.
  if (argument.size() == 2) return argument[0] == '-' && is_letter(argument[1]);
  // A single dash with more than one character after it is not an option either, so "-ofile" and
  // "-o=file" are positional. The letter needed after "--" is what keeps an SQL comment such as
  // "-- note" out.
  if (argument.size() < 3 || argument.compare(0, 2, "--") != 0 || !is_letter(argument[2])) {
    return false;
  }
  // Only the name is looked at: the scan stops at the first "=", so the value may hold anything.
  // "--a b" has a space in the name part and is positional.
  for (std::size_t i = 3; i < argument.size() && argument[i] != '='; ++i) {
    const char c = argument[i];
    if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

std::pair<std::string, std::string> ParseAttribute(const std::string& text) {
  // The first "=" splits, so "a=b=c" is the attribute "a" with the value "b=c", and "a=" is an
  // attribute with an empty value.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--attribute needs NAME=VALUE, got '" + text + "'");
  }
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// "a,b,c" as its names; an empty name is refused, naming the option.
std::vector<std::string> ColumnList(std::string_view option, const std::string& text) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    names.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // Testing each name as it is added catches an empty text, a leading or trailing comma and two
    // commas in a row alike: "a,,b" fails on its second name, "a," on its last.
    if (names.back().empty()) {
      throw UsageError("option " + std::string(option) + " names an empty column in '" + text +
                       "'");
    }
    if (comma == std::string::npos) return names;
    from = comma + 1;
  }
}

// --group TAG:KEY,KEY...
vornet::ShapeOptions::Group ParseGroup(const std::string& text) {
  // The first ":" ends the tag, so a key may itself hold a colon. Nothing after it, as in "t:", is
  // left to ColumnList, which refuses the empty key.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) {
    throw UsageError("--group needs TAG:KEY[,KEY...], got '" + text + "'");
  }
  return {text.substr(0, colon), ColumnList("--group", text.substr(colon + 1))};
}

// The reverse of ColumnList: {"a", "b"} becomes "a,b". The comma depends on joined being
// non-empty, which works because ColumnList lets no empty name through.
std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// The options of a partitioned export; false for another option.
bool SetPartitionOption(std::string_view name, const std::string& value, ExportOptions& options) {
  // ParseCount lets 0 through, since it is a valid timeout or indent, but no ranges, no threads or
  // range 0 would mean nothing, so the three counts here pass through this as well.
  const auto at_least_one = [&name](std::int32_t count) {
    if (count < 1) throw UsageError("option " + std::string(name) + " needs 1 or more");
    return count;
  };
  if (name == "--partition-column") {
    if (value.empty()) throw UsageError("option --partition-column needs a column name");
    options.partition_column = value;
  } else if (name == "--partitions") {
    options.partitions = at_least_one(ParseCount(name, value, "ranges"));
  } else if (name == "--lower-bound") {
    options.lower_bound = value;
  } else if (name == "--upper-bound") {
    options.upper_bound = value;
  } else if (name == "--jobs") {
    options.jobs = at_least_one(ParseCount(name, value, "threads"));
  } else if (name == "--partition") {
    options.partition = at_least_one(ParseCount(name, value, "a range"));
  } else {
    // Tells SetOption that the name belongs to none of these options, so that it can go on to its
    // last branch.
    return false;
  }
  return true;
}

// Must list the same names as SetPartitionOption. A name handled only there would never reach it,
// because ParseExport would refuse it as unknown; a name listed only here would fall through to
// the last branch of SetOption.
bool TakesPartitionValue(std::string_view name) {
  return name == "--partition-column" || name == "--partitions" || name == "--lower-bound" ||
         name == "--upper-bound" || name == "--jobs" || name == "--partition";
}

// The options of a partitioned export need its column, and go together as
// the library has them.
void CheckPartitionArguments(const ExportOptions& options) {
  // partitions is a plain number and not an optional, so a change from the default is what shows
  // that --partitions was used. The bounds and the single range are optional and can be asked
  // directly.
  const ExportOptions defaults;
  if (!options.partition_column.has_value()) {
    if (options.partitions != defaults.partitions || options.lower_bound.has_value() ||
        options.upper_bound.has_value() || options.partition.has_value()) {
      throw UsageError(
          "--partitions, --lower-bound, --upper-bound and --partition split the query by a "
          "key: give --partition-column COLUMN");
    }
    // Without a partition column --jobs is handed to the library as its own thread count, so the
    // library's kMaxJobs is the limit. An absent --jobs counts as 1 and passes.
    if (options.jobs.value_or(1) > static_cast<std::int32_t>(vornet::kMaxJobs)) {
      throw UsageError("option --jobs needs 1 to " + std::to_string(vornet::kMaxJobs) +
                       " threads, got " + std::to_string(*options.jobs));
    }
    return;
  }
  // True when exactly one of the two is set. One bound alone would leave the range open at one
  // end, while with neither the bounds come from the data.
  if (options.lower_bound.has_value() != options.upper_bound.has_value()) {
    throw UsageError("give both --lower-bound and --upper-bound, or neither (read from the data)");
  }
  if (options.partition.has_value()) {
    // Ranges count from 1, and SetPartitionOption has already refused 0. With --partitions 4 the
    // numbers 1 to 4 pass and 5 is refused.
    if (*options.partition > options.partitions) {
      throw UsageError("--partition " + std::to_string(*options.partition) + " is not one of the " +
                       std::to_string(options.partitions) + " --partitions");
    }
    // "-" is refused like a missing --output, because a sidecar needs a file name to stand beside.
    if (!options.output.has_value() || *options.output == "-") {
      throw UsageError("--partition writes a fragment and its sidecar beside it: give --output FILE");
    }
    if (options.schema.has_value()) {
      throw UsageError("--partition writes no schema: vornet assemble --schema FILE writes it");
    }
  }
  if (options.number_rows) {
    throw UsageError(
        "--number-rows cannot go with --partition-column: each range would number its rows "
        "from 1 while the ranges before it are still being read");
  }
}

// Applies one option that takes a value.
void SetOption(std::string_view name, const std::string& value, ExportOptions& options,
               bool& values_given) {
  if (name == "--start-tag") {
    options.start_tag = value;
  } else if (name == "--row-tag") {
    options.row_tag = value;
  } else if (name == "--attribute") {
    // Adds to a list, as --param, --param-text, --group, --namespace, --attributes and
    // --xml-columns do. An option that fills a single field instead keeps the last value given.
    options.attributes.push_back(ParseAttribute(value));
  } else if (name == "--output" || name == "-o") {
    if (value.empty()) throw UsageError("option " + std::string(name) + " needs a file name");
    options.output = value;
  } else if (name == "--encoding") {
    ParseEncoding(value, options);
  } else if (name == "--null") {
    options.markup.null_markup = ParseNull(value);
  } else if (name == "--invalid-chars") {
    options.markup.invalid_characters = ParseInvalidCharacters(value);
  } else if (name == "--values") {
    options.values = ParseValues(value);
    // Remembered apart from the value, because a form that equals the default cannot be told from
    // one that was never asked for. CheckMarkupOptions needs the difference when --raw is present.
    values_given = true;
  } else if (name == "--schema") {
    if (value.empty()) throw UsageError("option --schema needs a file name");
    options.schema = value;
  } else if (name == "--busy-timeout") {
    options.busy_timeout_ms = ParseCount(name, value, "milliseconds");
  } else if (name == "--connect-timeout") {
    options.connect_timeout_seconds = ParseCount(name, value, "seconds");
  } else if (name == "--read-timeout") {
    options.read_timeout_seconds = ParseCount(name, value, "seconds");
  } else if (name == "--param") {
    options.parameters.push_back(ParameterArgument(value));
  } else if (name == "--param-text") {
    // Stores the text with no name and without looking for one, so ":id=5" stays that very text,
    // where --param would split it. Both options and --param-null append to the same list, which
    // keeps the order of the command line.
    options.parameters.push_back({std::nullopt, value});
  } else if (name == "--compress") {
    options.compression = ParseCompression(value);
  } else if (name == "--compress-threads") {
    options.compress_threads = static_cast<std::uint32_t>(ParseCount(name, value, "threads"));
  } else if (name == "--attributes") {
    for (std::string& column : ColumnList(name, value)) {
      options.shape.attributes.push_back(std::move(column));
    }
  } else if (name == "--group") {
    options.shape.groups.push_back(ParseGroup(value));
  } else if (name == "--namespace") {
    options.namespaces.push_back(ParseNamespace(value));
  } else if (name == "--prefix") {
    if (value.empty()) throw UsageError("option --prefix needs a prefix");
    options.prefix = value;
  } else if (name == "--schema-location") {
    if (value.empty()) throw UsageError("option --schema-location needs a URL");
    options.schema_location = value;
  } else if (name == "--xml-columns") {
    ParseXmlColumns(value, options.xml_columns);
  } else if (name == "--invalid-xml") {
    options.invalid_xml = ParseInvalidXml(value);
  } else if (name == "--newline") {
    options.layout.newline = ParseNewline(value);
  } else if (name == "--indent") {
    options.layout.indent = ParseCount(name, value, "spaces");
  } else if (SetPartitionOption(name, value, options)) {
  } else {  // --query-file
    // The last branch tests no name: --query-file is the only one that TakesValue accepts and
    // nothing above handles. A name added to TakesValue without a branch of its own would be
    // stored as the query file.
    options.query_file = value;
  }
}

// ParseExport asks this before it takes a value, so the list decides whether the argument after an
// option is consumed as its value. A name missing here is tried as a flag and then refused.
bool TakesValue(std::string_view name) {
  return name == "--start-tag" || name == "--row-tag" || name == "--attribute" ||
         name == "--output" || name == "-o" || name == "--encoding" || name == "--query-file" ||
         name == "--null" || name == "--invalid-chars" || name == "--values" ||
         name == "--schema" || name == "--busy-timeout" || name == "--compress" ||
         name == "--compress-threads" || name == "--connect-timeout" || name == "--read-timeout" ||
         name == "--param" || name == "--param-text" || name == "--attributes" ||
         name == "--group" || name == "--namespace" || name == "--prefix" ||
         name == "--schema-location" || name == "--xml-columns" || name == "--invalid-xml" ||
         name == "--newline" || name == "--indent" || TakesPartitionValue(name);
}

// Applies a flag; false when name is no flag of the tool.
bool SetFlag(std::string_view name, ExportOptions& options) {
  if (name == "--number-rows") {
    options.number_rows = true;
  } else if (name == "--cdata") {
    options.cdata = true;
  } else if (name == "--quiet" || name == "-q") {
    options.quiet = true;
  } else if (name == "--raw") {
    options.markup.well_formed = false;
  } else if (name == "--param-null") {
    // A parameter with neither name nor value stands for NULL. It differs from --param-text with
    // an empty text, which has a value, and CanonicalArguments tells the two apart by that.
    options.parameters.push_back({std::nullopt, std::nullopt});
  } else if (name == "--paths") {
    options.shape.paths = true;
  } else if (name == "--skip-null-rows") {
    options.shape.skip_null_rows = true;
  } else {
    return false;
  }
  return true;
}

// What a schema cannot describe: names and values as they are (a name that
// is no XML name, a value that is no form of its type), the classic value
// forms ("True" is no xs:boolean), a row element whose name changes from row
// to row, and the schema in place of the document.
void CheckSchemaOptions(const ExportOptions& options) {
  // All the rules below concern --schema only, so an export without one skips them.
  if (!options.schema.has_value()) return;
  if (!options.markup.well_formed) {
    throw UsageError(
        "--schema describes the well-formed output, and --raw writes names and values as they "
        "are, which no schema can describe; leave out --raw");
  }
  if (options.values == ValueForm::kClassic) {
    throw UsageError(
        "--schema describes the xsd value forms (true, 2025-04-09T19:45:33), and --values "
        "classic writes others (True, 4/9/2025 7:45:33 PM); leave out --values classic");
  }
  if (options.number_rows) {
    throw UsageError(
        "--schema cannot describe numbered row elements (Row1, Row2, ...): a schema names each "
        "element it allows; leave out --number-rows");
  }
  if (options.output.has_value() && *options.output == *options.schema) {
    throw UsageError("--schema and --output name the same file");
  }
}

// The value forms that --raw implies, and the one shape that the markup
// mode cannot write.
void CheckMarkupOptions(ExportOptions& options, bool values_given) {
  if (!options.markup.well_formed) {
    // --raw is the library's own output, its conversion included; the
    // library refuses --values xsd, --null and --invalid-chars with it.
    if (!values_given) options.values = ValueForm::kClassic;
    // Returns before the start tag is looked at, so --raw allows an empty --start-tag and writes
    // rows without a root.
    return;
  }
  if (options.start_tag.empty()) {
    throw UsageError(
        "--start-tag \"\" leaves the rows without a root element, and rows without a root are "
        "not an XML document; give a start tag, or add --raw");
  }
}

CommandLine ParseExport(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  command_line.command = Command::kExport;
  ExportOptions& options = command_line.options;
  bool values_given = false;
  std::vector<std::string> positional;
  bool options_ended = false;
  // Starts at 1 because arguments[0] is the command itself.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // After "--" everything is positional, even a second "--" or "--help". Before it, an argument
    // counts as an option by its form alone, so a misspelt option is reported as unknown and not
    // taken for the query.
    if (options_ended || (argument != "--" && !HasOptionForm(argument))) {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Help wins over whatever follows it, since the rest is never read, and over the missing
    // SOURCE or QUERY that the checks below would report. An error in an earlier argument is still
    // thrown first.
    if (argument == "--help" || argument == "-h") return {Command::kExportHelp, {}, {}};
    // "--name=value" and "--name value" are the same.
    const std::size_t equals =
        argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    // With no "=" equals is npos, and substr then gives the whole argument as the name.
    const std::string name = argument.substr(0, equals);
    if (TakesValue(name)) {
      if (equals != std::string::npos) {
        SetOption(name, argument.substr(equals + 1), options, values_given);
      } else if (i + 1 < arguments.size()) {
        // Takes the next argument whatever it looks like, so "--start-tag --raw" makes "--raw" the
        // tag. The increment keeps the loop from reading that argument again.
        SetOption(name, arguments[++i], options, values_given);
      } else {
        throw UsageError("option " + name + " needs a value");
      }
    } else if (SetFlag(name, options)) {
      // The flag is already set when this is found, but the throw discards the whole command line,
      // so no half-applied options reach the caller.
      if (equals != std::string::npos) throw UsageError("option " + name + " takes no value");
    } else {
      throw UsageError("unknown option '" + name + "'");
    }
  }

  // SOURCE and QUERY, or SOURCE alone when the query comes from a file. It can be counted only
  // after the loop, because --query-file may follow the positional arguments.
  const std::size_t wanted = options.query_file.has_value() ? 1 : 2;
  if (positional.empty()) throw UsageError("export needs a SOURCE");
  if (positional.size() < wanted) throw UsageError("export needs a QUERY or --query-file FILE");
  if (positional.size() > wanted) {
    throw UsageError(options.query_file.has_value()
                         ? "a QUERY and --query-file cannot both be given"
                         : "unexpected argument '" + positional[wanted] + "'");
  }
  options.source = ParseSourceLocation(positional[0]);
  if (wanted == 2) options.query = positional[1];
  CheckSchemaOptions(options);
  // Must run before CheckExportOptions: it switches the values to the classic form that --raw
  // implies, and the library refuses the xsd form with --raw.
  CheckMarkupOptions(options, values_given);
  // The rest (the shape options' company, the namespaces, the layout and
  // the charset) is the library's rule, so that every front end meets the
  // same ones.
  CheckPartitionArguments(options);
  vornet::CheckExportOptions(LibraryOptionsOf(options));
  return command_line;
}

// vornet assemble FRAGMENT... [-o FILE] [--schema FILE] [-q].
CommandLine ParseAssemble(const std::vector<std::string>& arguments) {
  AssembleOptions options;
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || (argument != "--" && !HasOptionForm(argument))) {
      options.fragments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      CommandLine help;
      help.command = Command::kHelp;
      return help;
    }
    const std::size_t equals =
        argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    if (name == "--quiet" || name == "-q") {
      // Refused before quiet is set, so "--quiet=no" is an error and does not turn quiet on.
      if (equals != std::string::npos) throw UsageError("option " + name + " takes no value");
      options.quiet = true;
      continue;
    }
    if (name != "--output" && name != "-o" && name != "--schema") {
      throw UsageError("unknown option '" + name + "' of assemble");
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      throw UsageError("option " + name + " needs a value");
    }
    // One test covers both spellings, "--output=" and an empty argument after "--output", before
    // the value is stored. A repeated option replaces the earlier file, while fragments add up.
    if (value.empty()) throw UsageError("option " + name + " needs a file name");
    (name == "--schema" ? options.schema : options.output) = value;
  }
  if (options.fragments.empty()) throw UsageError("assemble needs one FRAGMENT or more");
  // Two unset optionals compare equal, so without the has_value test a command with neither option
  // would be refused here.
  if (options.output.has_value() && options.schema == options.output) {
    throw UsageError("--schema and --output name the same file");
  }
  CommandLine command_line;
  command_line.command = Command::kAssemble;
  command_line.assemble = std::move(options);
  return command_line;
}

// Used only when options.encoding is empty. Any code page other than 1252 is written as utf-8.
const char* EncodingName(std::uint32_t code_page) {
  return code_page == 1252 ? "windows-1252" : "utf-8";
}

// SOURCE as an argument that reads back as source: a file's name bare when
// it reads back as that file, else behind "sqlite:" (a name such as
// "sqlite.db:x" or "//host" bare, "sqlite:postgres://x" prefixed).
std::string CanonicalSource(const SourceLocation& source) {
  if (source.kind != SourceLocation::Kind::kSqlite) return source.target;
  try {
    if (ParseSourceLocation(source.target) == source) return source.target;
  } catch (const UsageError&) {
    // Not a SOURCE bare, so it needs the prefix.
  }
  return "sqlite:" + source.target;
}

}  // namespace

QueryParameter ParameterArgument(const std::string& value) {
  const auto is_name_start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  const std::size_t equals = value.find('=');
  // The name needs a marker (":", "@" or "$") and at least one character before the "=", so equals
  // is 2 or more and value[1] exists. ":id=5" has its "=" at 3 and goes on; ":=5" and "a=5" stay
  // whole as unnamed values.
  if (equals == std::string::npos || equals < 2 || value.find_first_of(":@$") != 0 ||
      !is_name_start(value[1])) {
    return {std::nullopt, value};
  }
  for (std::size_t i = 2; i < equals; ++i) {
    if (!is_name_start(value[i]) && !(value[i] >= '0' && value[i] <= '9')) {
      // One wrong character makes the whole text a value and is no error: ":a-b=1" is passed on
      // unnamed, as typed.
      return {std::nullopt, value};
    }
  }
  // The name keeps its marker, so ":id=5" gives ":id" and "5". Only the first "=" splits, and
  // ":t=a=b" has the value "a=b".
  return {value.substr(0, equals), value.substr(equals + 1)};
}

vornet::ExportOptions LibraryOptionsOf(const ExportOptions& options) {
  vornet::ExportOptions library;
  library.start_tag = options.start_tag;
  library.row_tag = options.row_tag;
  library.number_rows = options.number_rows;
  library.cdata = options.cdata;
  library.attributes = options.attributes;
  library.markup = options.markup;
  library.values = options.values;
  library.code_page = options.code_page;
  library.schema = options.schema;
  library.compression = options.compression;
  library.compress_threads = options.compress_threads;
  // With a partition column the jobs are ranges read at once, each range's
  // rows made into text on its own thread.
  if (!options.partition_column.has_value()) {
    // 0 stands for an absent --jobs, which cannot be mistaken for a given count because
    // SetPartitionOption refuses 0.
    library.jobs = static_cast<unsigned>(options.jobs.value_or(0));
  }
  library.shape = options.shape;
  library.namespaces = options.namespaces;
  library.prefix = options.prefix;
  library.schema_location = options.schema_location;
  library.xml_columns = options.xml_columns;
  library.invalid_xml = options.invalid_xml;
  library.layout = options.layout;
  library.encoding = options.encoding;
  return library;
}

PartitionOptions PartitionOptionsOf(const ExportOptions& options) {
  PartitionOptions partition;
  partition.column = options.partition_column.value_or("");
  partition.partitions = options.partitions;
  partition.lower_bound = options.lower_bound;
  partition.upper_bound = options.upper_bound;
  // An absent --jobs means one range at a time. The same default is written by CanonicalArguments,
  // so the two must change together.
  partition.jobs = options.jobs.value_or(1);
  return partition;
}

SourceOptions SourceOptionsOf(const ExportOptions& options) {
  SourceOptions source;
  source.parameters = options.parameters;
  source.connect_timeout_seconds = options.connect_timeout_seconds;
  source.read_timeout_seconds = options.read_timeout_seconds;
  // The same number under another name: --busy-timeout in milliseconds, while the two timeouts
  // above are in seconds.
  source.lock_timeout_ms = options.busy_timeout_ms;
  return source;
}

std::vector<std::string> CanonicalArguments(const ExportOptions& options) {
  // Each value is joined to its option by "=", so an empty value or one that starts with a dash
  // stays with its option when the list is parsed again.
  std::vector<std::string> arguments = {"export"};
  if (options.query_file.has_value()) arguments.push_back("--query-file=" + *options.query_file);
  arguments.push_back("--start-tag=" + options.start_tag);
  arguments.push_back("--row-tag=" + options.row_tag);
  if (options.number_rows) arguments.push_back("--number-rows");
  if (options.cdata) arguments.push_back("--cdata");
  for (const auto& [name, value] : options.attributes) {
    arguments.push_back("--attribute=" + name + "=" + value);
  }
  if (options.output.has_value()) arguments.push_back("--output=" + *options.output);
  arguments.push_back("--encoding=" + (options.encoding.empty()
                                           ? std::string(EncodingName(options.code_page))
                                           : options.encoding));
  if (options.quiet) arguments.push_back("--quiet");
  if (!options.markup.well_formed) {
    arguments.push_back("--raw");
  } else {
    // Indexed by the enumerator's number, so the names must stand in the order in which NullMarkup
    // declares its values.
    constexpr const char* kNullNames[] = {"empty", "nil", "omit"};
    arguments.push_back(std::string("--null=") +
                        kNullNames[static_cast<int>(options.markup.null_markup)]);
    arguments.push_back(options.markup.invalid_characters == InvalidCharacterMarkup::kError
                            ? "--invalid-chars=error"
                            : "--invalid-chars=replace");
  }
  // Left out with --raw, because ParseExport derives the classic form from --raw by itself.
  if (options.markup.well_formed) {
    arguments.push_back(options.values == ValueForm::kXsd ? "--values=xsd" : "--values=classic");
  }
  if (options.schema.has_value()) arguments.push_back("--schema=" + *options.schema);
  arguments.push_back("--busy-timeout=" + std::to_string(options.busy_timeout_ms));
  arguments.push_back("--connect-timeout=" + std::to_string(options.connect_timeout_seconds));
  arguments.push_back("--read-timeout=" + std::to_string(options.read_timeout_seconds));
  for (const QueryParameter& parameter : options.parameters) {
    // The value is asked for first, since a NULL has none to read. An unnamed value goes out as
    // --param-text and not --param, so that a text such as ":id=5" is not split into a name on the
    // way back.
    if (!parameter.value.has_value()) {
      arguments.push_back("--param-null");
    } else if (parameter.name.has_value()) {
      arguments.push_back("--param=" + *parameter.name + "=" + *parameter.value);
    } else {
      arguments.push_back("--param-text=" + *parameter.value);
    }
  }
  if (options.compression.has_value()) {
    // In the order of the Compression enumerators, whose numbers are the index.
    constexpr const char* kCompressionNames[] = {"none", "gzip", "zstd"};
    arguments.push_back(std::string("--compress=") +
                        kCompressionNames[static_cast<int>(*options.compression)]);
  }
  if (options.compress_threads != 0) {
    arguments.push_back("--compress-threads=" + std::to_string(options.compress_threads));
  }
  if (!options.shape.attributes.empty()) {
    arguments.push_back("--attributes=" + Joined(options.shape.attributes));
  }
  if (options.shape.paths) arguments.push_back("--paths");
  for (const vornet::ShapeOptions::Group& group : options.shape.groups) {
    arguments.push_back("--group=" + group.tag + ":" + Joined(group.keys));
  }
  if (options.shape.skip_null_rows) arguments.push_back("--skip-null-rows");
  for (const auto& [prefix, uri] : options.namespaces) {
    // A URI without a prefix is written bare. ParseNamespace gave it an empty prefix because it
    // has no "=" or has a ":" or "/" before it, so it reads back the same.
    arguments.push_back("--namespace=" + (prefix.empty() ? uri : prefix + "=" + uri));
  }
  if (!options.prefix.empty()) arguments.push_back("--prefix=" + options.prefix);
  if (!options.schema_location.empty()) {
    arguments.push_back("--schema-location=" + options.schema_location);
  }
  for (const std::string& column : options.xml_columns) {
    arguments.push_back("--xml-columns=" + column);
  }
  if (options.invalid_xml == InvalidXmlMarkup::kEscape) arguments.push_back("--invalid-xml=escape");
  if (options.layout.newline == Newline::kLf) arguments.push_back("--newline=lf");
  if (options.layout.indent != 0) {
    arguments.push_back("--indent=" + std::to_string(options.layout.indent));
  }
  // --jobs is written here or in the block below, never in both, as that block always writes its
  // own.
  if (options.jobs.has_value() && !options.partition_column.has_value()) {
    arguments.push_back("--jobs=" + std::to_string(*options.jobs));
  }
  if (options.partition_column.has_value()) {
    arguments.push_back("--partition-column=" + *options.partition_column);
    arguments.push_back("--partitions=" + std::to_string(options.partitions));
    if (options.lower_bound.has_value()) arguments.push_back("--lower-bound=" + *options.lower_bound);
    if (options.upper_bound.has_value()) arguments.push_back("--upper-bound=" + *options.upper_bound);
    arguments.push_back("--jobs=" + std::to_string(options.jobs.value_or(1)));
    if (options.partition.has_value()) {
      arguments.push_back("--partition=" + std::to_string(*options.partition));
    }
  }
  // Ends the options, so a source or query that looks like one, such as "-x", is still read as
  // positional. The order after it is fixed: SOURCE first, then QUERY unless the query comes from
  // a file.
  arguments.push_back("--");
  arguments.push_back(CanonicalSource(options.source));
  if (options.query.has_value()) arguments.push_back(*options.query);
  return arguments;
}

std::vector<std::string> CanonicalArguments(const AssembleOptions& options) {
  std::vector<std::string> arguments = {"assemble"};
  if (options.output.has_value()) arguments.push_back("--output=" + *options.output);
  if (options.schema.has_value()) arguments.push_back("--schema=" + *options.schema);
  if (options.quiet) arguments.push_back("--quiet");
  arguments.push_back("--");
  arguments.insert(arguments.end(), options.fragments.begin(), options.fragments.end());
  return arguments;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("no command given");
  const std::string& command = arguments[0];
  if (command == "export") return ParseExport(arguments);
  if (command == "assemble") return ParseAssemble(arguments);
  // These words count only when they stand alone; with more arguments only "help export" is known,
  // and the rest falls through to the error below.
  if (arguments.size() == 1) {
    if (command == "--help" || command == "-h" || command == "help") return {Command::kHelp, {}, {}};
    if (command == "--version") return {Command::kVersion, {}, {}};
  }
  if (arguments.size() == 2 && command == "help" && arguments[1] == "export") {
    return {Command::kExportHelp, {}, {}};
  }
  // An empty command is possible here, and command[0] is then the terminating null character, so
  // it is reported as an unknown command.
  throw UsageError(command[0] == '-' ? "unknown option '" + command + "'"
                                     : "unknown command '" + command + "'");
}

}  // namespace vornet::tool
