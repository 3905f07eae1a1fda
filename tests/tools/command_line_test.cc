/*
 * Checks how argument lists become commands and options, and what those options turn into on their
 * way to the export library. ParseCommandLine returns a command together with the options that
 * belong to it, one set for export and another for assemble. SourceOptionsOf, LibraryOptionsOf and
 * PartitionOptionsOf pass the values on, and CanonicalArguments goes the other way, from options
 * back to arguments. Parsing works on the strings alone, so the databases and files named here
 * need not exist. A line that cannot be accepted throws UsageError, and the last test compares its
 * messages word for word.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornet::tool {
namespace {

using Arguments = std::vector<std::string>;

// Fixes what a user gets with nothing but a source and a query: well-formed UTF-8 markup with xsd
// values. A changed default alters the output of existing command lines, so it should fail here
// first.
TEST(CommandLine, ExportDefaults) {
  const CommandLine line = ParseCommandLine({"export", "shop.db", "SELECT 1"});
  ASSERT_EQ(line.command, Command::kExport);
  const ExportOptions& options = line.options;
  EXPECT_EQ(options.source.target, "shop.db");
  EXPECT_EQ(options.query, "SELECT 1");
  // An empty optional means that the option was not given at all, which is different from an
  // option given with an empty value.
  EXPECT_FALSE(options.query_file.has_value());
  EXPECT_EQ(options.start_tag, "Recordset");
  EXPECT_EQ(options.row_tag, "Row");
  EXPECT_FALSE(options.number_rows);
  EXPECT_FALSE(options.cdata);
  EXPECT_TRUE(options.attributes.empty());
  EXPECT_FALSE(options.output.has_value());
  // 65001 is the Windows code page number of UTF-8.
  EXPECT_EQ(options.code_page, 65001u);
  EXPECT_FALSE(options.quiet);
  EXPECT_TRUE(options.markup.well_formed);
  EXPECT_EQ(options.markup.null_markup, NullMarkup::kEmptyElement);
  EXPECT_EQ(options.markup.invalid_characters, InvalidCharacterMarkup::kReplace);
  EXPECT_EQ(options.values, ValueForm::kXsd);
  EXPECT_FALSE(options.schema.has_value());
}

// Options may stand before, between and after the positional arguments, of which the first is the
// source and the second the query. A value may be the next argument or follow an equals sign, and
// both forms are mixed here on purpose of the same parse.
TEST(CommandLine, ExportOptionsInAnyOrderAndBothForms) {
  const CommandLine line = ParseCommandLine(
      {"export", "--cdata", "sqlite:shop.db", "--start-tag=", "--row-tag", "Item", "-q",
       "--attribute", "a=1", "SELECT 2", "--attribute=b=x=y", "--number-rows", "-o", "out.xml",
       "--encoding", "Windows-1252", "--output=final.xml", "--raw"});
  ASSERT_EQ(line.command, Command::kExport);
  const ExportOptions& options = line.options;
  // The prefix "sqlite:" says what kind of source it is and is taken off, so "sqlite:shop.db"
  // leaves "shop.db".
  EXPECT_EQ(options.source.target, "shop.db");
  EXPECT_EQ(options.query, "SELECT 2");
  // "--start-tag=" gives an empty value, not a missing one. The line is accepted because it also
  // has --raw; without that, an empty start tag is refused, as the rows would have no root
  // element.
  EXPECT_EQ(options.start_tag, "");
  EXPECT_EQ(options.row_tag, "Item");
  EXPECT_TRUE(options.number_rows);
  EXPECT_TRUE(options.cdata);
  EXPECT_TRUE(options.quiet);
  // An attribute is split at its first equals sign, so "b=x=y" is the name "b" with the value
  // "x=y". Repeated attributes add up in the order given, unlike --output, where a later one
  // replaces the earlier.
  const std::vector<std::pair<std::string, std::string>> attributes = {{"a", "1"}, {"b", "x=y"}};
  EXPECT_EQ(options.attributes, attributes);
  EXPECT_EQ(options.output, "final.xml");  // the last one counts
  EXPECT_EQ(options.code_page, 1252u);
  EXPECT_FALSE(options.markup.well_formed);
  EXPECT_EQ(options.values, ValueForm::kClassic);  // --raw is the library's own output
}

TEST(CommandLine, ValueFormsAndSchema) {
  // Puts the command, source and query in front of the options under test. The list is taken by
  // value because it is changed here.
  const auto options = [](Arguments arguments) {
    arguments.insert(arguments.begin(), {"export", "shop.db", "SELECT 1"});
    return ParseCommandLine(arguments).options;
  };
  EXPECT_EQ(options({"--values", "classic"}).values, ValueForm::kClassic);
  EXPECT_EQ(options({"--values=xsd"}).values, ValueForm::kXsd);
  // --raw already means classic values, so saying so as well is no conflict. --raw with --values
  // xsd is one, and is among the usage errors below.
  EXPECT_EQ(options({"--raw", "--values", "classic"}).values, ValueForm::kClassic);
  // A schema needs well-formed output with xsd values. Both are defaults, so no further option is
  // needed for the line to be accepted.
  EXPECT_EQ(options({"--schema", "s.xsd", "--null", "omit"}).schema, "s.xsd");
}

TEST(CommandLine, MarkupOptions) {
  const CommandLine line =
      ParseCommandLine({"export", "shop.db", "SELECT 1", "--null=nil", "--invalid-chars", "error"});
  // Both options adjust the well-formed output and leave it switched on; with --raw they would be
  // refused.
  EXPECT_TRUE(line.options.markup.well_formed);
  EXPECT_EQ(line.options.markup.null_markup, NullMarkup::kNil);
  EXPECT_EQ(line.options.markup.invalid_characters, InvalidCharacterMarkup::kError);
  EXPECT_EQ(ParseCommandLine({"export", "shop.db", "SELECT 1", "--null", "omit"})
                .options.markup.null_markup,
            NullMarkup::kOmit);
}

// With --query-file one positional argument is enough, and it is the source. The query stays
// unset, which tells this case from a query given as an empty string.
TEST(CommandLine, QueryFileTakesThePlaceOfTheQuery) {
  const CommandLine line = ParseCommandLine({"export", "--query-file=q.sql", "shop.db"});
  EXPECT_EQ(line.options.source.target, "shop.db");
  EXPECT_EQ(line.options.query_file, "q.sql");
  EXPECT_FALSE(line.options.query.has_value());
}

// After the double dash "-shop.db" and "--cdata" fill the places of source and query, while the -q
// before it still counts as an option. The last check makes sure that "--cdata" was not read as
// the option too.
TEST(CommandLine, NothingAfterDoubleDashIsAnOption) {
  const CommandLine line = ParseCommandLine({"export", "-q", "--", "-shop.db", "--cdata"});
  EXPECT_TRUE(line.options.quiet);
  EXPECT_EQ(line.options.source.target, "-shop.db");
  EXPECT_EQ(line.options.query, "--cdata");
  EXPECT_FALSE(line.options.cdata);
}

TEST(CommandLine, ArgumentsThatOnlyStartWithADashArePositional) {
  // SQL comments and the like are queries; only an option's form is an option.
  for (const char* query : {"-- totals\nSELECT 1", "--totals\nSELECT 1", "-1", "-", "--\tx"}) {
    SCOPED_TRACE(query);
    const CommandLine line = ParseCommandLine({"export", "shop.db", query, "-q"});
    EXPECT_EQ(line.options.query, query);
    // A query that begins with a dash does not end the options the way a lone double dash does, so
    // the -q after it is still recognized.
    EXPECT_TRUE(line.options.quiet);
  }
}

// The compression name is accepted in either case, as "GZIP" shows. The thread count is followed
// one step further, into the library's options, and an unset count arrives as 0.
TEST(CommandLine, BusyTimeoutAndCompression) {
  const CommandLine line = ParseCommandLine(
      {"export", "shop.db", "SELECT 1", "--busy-timeout", "250", "--compress=GZIP"});
  EXPECT_EQ(line.options.busy_timeout_ms, 250);
  EXPECT_EQ(line.options.compression, Compression::kGzip);
  const CommandLine zstd = ParseCommandLine(
      {"export", "shop.db", "SELECT 1", "--compress", "zstd", "--compress-threads=3"});
  EXPECT_EQ(zstd.options.compression, Compression::kZstd);
  EXPECT_EQ(zstd.options.compress_threads, 3u);
  EXPECT_EQ(LibraryOptionsOf(zstd.options).compress_threads, 3u);
  const CommandLine defaults = ParseCommandLine({"export", "shop.db", "SELECT 1"});
  EXPECT_EQ(defaults.options.busy_timeout_ms, 5000);
  EXPECT_FALSE(defaults.options.compression.has_value());  // chosen by the output's name
  EXPECT_EQ(defaults.options.compress_threads, 0u);        // the library's default
}

// Parameters keep their order; a value is named only when it has the form
// PREFIX NAME '=', and --param-text passes any value positionally.
TEST(CommandLine, ParametersAndServerTimeouts) {
  const CommandLine line = ParseCommandLine(
      {"export", "shop.db", "SELECT 1", "--param", "7", "--param=:day=2025-04-09", "--param-null",
       "--param", "@who=ann", "--param", "$n=", "--param-text", ":a=b", "--param", ":1=x",
       "--param", "a=b", "--param", "$1", "--connect-timeout", "5", "--read-timeout=60"});
  // The name keeps its prefix, so ":day=2025-04-09" becomes ":day" with the value "2025-04-09".
  // "$n=" gives an empty text, which is not the null that --param-null gives. The rest stay
  // positional and whole: ":1=x" because a name cannot begin with a digit, "a=b" because it has no
  // prefix, and "$1" because it has no equals sign.
  const std::vector<QueryParameter> expected = {
      {std::nullopt, "7"},      {":day", "2025-04-09"},  {std::nullopt, std::nullopt},
      {"@who", "ann"},          {"$n", ""},              {std::nullopt, ":a=b"},
      {std::nullopt, ":1=x"},   {std::nullopt, "a=b"},   {std::nullopt, "$1"},
  };
  EXPECT_EQ(line.options.parameters, expected);
  EXPECT_EQ(line.options.connect_timeout_seconds, 5);
  EXPECT_EQ(line.options.read_timeout_seconds, 60);
  const CommandLine defaults = ParseCommandLine({"export", "shop.db", "SELECT 1"});
  EXPECT_TRUE(defaults.options.parameters.empty());
  EXPECT_EQ(defaults.options.connect_timeout_seconds, 30);
  EXPECT_EQ(defaults.options.read_timeout_seconds, 0);
}

// The options reach the export API as they were given.
TEST(CommandLine, OptionsReachTheExportApi) {
  // The values given here differ from the defaults, so an option lost on its way to the library
  // would show as a default in the checks below.
  const ExportOptions options = ParseCommandLine(
      {"export", "shop.db", "SELECT ?", "--param", "7", "--param-null", "--busy-timeout", "250",
       "--connect-timeout", "4", "--read-timeout", "9", "--start-tag", "S", "--row-tag", "R",
       "--number-rows", "--cdata", "--attribute", "a=1", "--encoding", "cp1252", "--null", "nil",
       "--values", "classic", "--compress", "gzip"}).options;
  const SourceOptions source = SourceOptionsOf(options);
  EXPECT_EQ(source.parameters, options.parameters);
  // The busy timeout changes its name here but not its unit: it stays in milliseconds, while the
  // connect and read timeouts are in seconds.
  EXPECT_EQ(source.lock_timeout_ms, 250);
  EXPECT_EQ(source.connect_timeout_seconds, 4);
  EXPECT_EQ(source.read_timeout_seconds, 9);
  // The qualified name is needed: inside vornet::tool, plain ExportOptions is the command line's
  // own type, which also holds source, query and timeouts.
  const vornet::ExportOptions library = LibraryOptionsOf(options);
  EXPECT_EQ(library.start_tag, "S");
  EXPECT_EQ(library.row_tag, "R");
  EXPECT_TRUE(library.number_rows);
  EXPECT_TRUE(library.cdata);
  EXPECT_EQ(library.attributes, options.attributes);
  // "cp1252" and "Windows-1252" are two spellings of one charset and give the same code page
  // number.
  EXPECT_EQ(library.code_page, 1252u);
  EXPECT_EQ(library.markup.null_markup, NullMarkup::kNil);
  EXPECT_EQ(library.values, ValueForm::kClassic);
  EXPECT_EQ(library.compression, Compression::kGzip);
  // The one option here that is checked as unset, since --schema is refused together with classic
  // values and with numbered rows, both of which this line uses.
  EXPECT_FALSE(library.schema.has_value());
  // --jobs is the library's threads, or with a partition column the ranges
  // read at once, whose rows are then made into text on their own threads.
  EXPECT_EQ(library.jobs, 0u);
  EXPECT_EQ(LibraryOptionsOf(ParseCommandLine({"export", "a.db", "SELECT 1", "--jobs", "3"}).options)
                .jobs,
            3u);
  // The same --jobs 3 as above, now with a partition column. The number moves to the partition
  // options, and the library's own count falls back to 0, so the value must be read from the right
  // one of the two.
  const ExportOptions split =
      ParseCommandLine({"export", "a.db", "SELECT 1", "--partition-column", "id", "--jobs", "3"})
          .options;
  EXPECT_EQ(LibraryOptionsOf(split).jobs, 0u);
  EXPECT_EQ(PartitionOptionsOf(split).jobs, 3);
}

TEST(CommandLine, ShapeOptions) {
  const ExportOptions options =
      ParseCommandLine({"export", "shop.db", "SELECT 1", "--attributes", "id,code", "--attributes",
                        "*", "--paths", "--group", "Customer:customer_id,name", "--group",
                        "Order:order_id", "--skip-null-rows"})
          .options;
  // Repeated lists are joined in order, so "id,code" and then "*" give three entries. Groups keep
  // their order as well, and each is split at the colon into a tag and its keys:
  // "Customer:customer_id,name" is the tag "Customer" with two keys.
  const vornet::ShapeOptions expected{
      {"id", "code", "*"}, true, {{"Customer", {"customer_id", "name"}}, {"Order", {"order_id"}}},
      true};
  EXPECT_EQ(options.shape, expected);
  EXPECT_EQ(LibraryOptionsOf(options).shape, expected);
  // With none of the shape options given, the shape counts as flat.
  EXPECT_TRUE(ParseCommandLine({"export", "shop.db", "SELECT 1"}).options.shape.Flat());
}

// A round trip: options are written out as arguments and parsed again, and both sets of options
// must be equal. An option added to the parser but left out of CanonicalArguments is caught here
// only if one of these lines uses it, so a new option needs a place in the list.
TEST(CommandLine, CanonicalArgumentsParseToTheSameOptions) {
  // Several values are easily damaged on the way. "sqlite:sqlite:odd.db" has the target
  // "sqlite:odd.db", which would lose its own prefix if it were written out bare. "-db" has to be
  // kept from looking like an option, and ":b=c" from --param-text must not come back as a
  // parameter named ":b". "a==b" is the attribute "a" with the value "=b".
  const Arguments kLines[] = {
      {"export", "shop.db", "SELECT 1"},
      {"export",
       "sqlite:sqlite:odd.db",
       "--query-file",
       "-",
       "--start-tag=",
       "--row-tag",
       "",
       "--number-rows",
       "--cdata",
       "--attribute",
       "a==b",
       "-o",
       "-x.xml",
       "--encoding",
       "cp1252",
       "-q",
       "--busy-timeout",
       "0",
       "--compress",
       "none",
       "--raw"},
      {"export", "shop.db", "SELECT 3", "--null=omit", "--invalid-chars", "error"},
      {"export", "--", "-db", "-- comment\nSELECT 2"},
      {"export", "shop.db", "SELECT ?, :a", "--param", ":a==", "--param-text", ":b=c",
       "--param-null", "--param", "", "--connect-timeout=0", "--read-timeout", "9"},
      {"export", "shop.db", "SELECT 4", "--compress=zstd", "--compress-threads", "8"},
      {"export", "shop.db", "SELECT 5", "--compress", "gzip", "--compress-threads", "1"},
      {"export", "shop.db", "SELECT 4", "--attributes", "id,a:b", "--attributes=*", "--paths",
       "--group", "C:x:y,z", "--group=O:w", "--skip-null-rows"},
      {"export",
       "shop.db",
       "SELECT 4",
       "--namespace",
       "http://example.com/?a=b",
       "--namespace",
       "p=urn:x",
       "--prefix",
       "p",
       "--schema-location",
       "s.xsd",
       "--xml-columns",
       "a,b",
       "--xml-columns=c",
       "--invalid-xml",
       "escape",
       "--newline",
       "LF",
       "--indent",
       "2",
       "--encoding",
       "koi8-r"},
      {"export", "shop.db", "SELECT 4", "--partition-column", "a b", "--partitions", "8",
       "--lower-bound", "-5", "--upper-bound", "+9", "--jobs=3", "--partition", "2", "-o", "p.xml"},
      {"export", "shop.db", "SELECT 5", "--jobs", "6"},
  };
  for (const Arguments& arguments : kLines) {
    SCOPED_TRACE(arguments[1]);
    const ExportOptions options = ParseCommandLine(arguments).options;
    // Options are compared, not arguments, because the canonical spelling may differ from what was
    // typed, as with "--null=omit" against "--null omit".
    EXPECT_EQ(ParseCommandLine(CanonicalArguments(options)).options, options);
  }
}

TEST(CommandLine, AssembleParsesAndKeepsItsCanonicalForm) {
  const CommandLine line =
      ParseCommandLine({"assemble", "a.xml", "-o", "doc.xml", "--", "-b.xml", "--schema=x"});
  ASSERT_EQ(line.command, Command::kAssemble);
  // Fragments keep their order, on both sides of the double dash. After it "--schema=x" is a file
  // name, which is why the schema below stays unset.
  EXPECT_EQ(line.assemble.fragments, (std::vector<std::string>{"a.xml", "-b.xml", "--schema=x"}));
  EXPECT_EQ(line.assemble.output, "doc.xml");
  EXPECT_FALSE(line.assemble.schema.has_value());
  // The fragments that begin with a dash make this round trip strict: written without protection,
  // "--schema=x" would come back as an option.
  EXPECT_EQ(ParseCommandLine(CanonicalArguments(line.assemble)).assemble, line.assemble);
  // --jobs is an option of export. For assemble it is refused and not silently ignored.
  EXPECT_THROW(ParseCommandLine({"assemble", "a.xml", "--jobs", "2"}), UsageError);
}

TEST(CommandLine, HelpAndVersion) {
  const struct {
    Arguments arguments;
    Command command;
  } kCases[] = {
      {{"--help"}, Command::kHelp},
      {{"-h"}, Command::kHelp},
      {{"help"}, Command::kHelp},
      {{"help", "export"}, Command::kExportHelp},
      {{"export", "--help"}, Command::kExportHelp},
      {{"export", "shop.db", "-h"}, Command::kExportHelp},
      {{"--version"}, Command::kVersion},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(ParseCommandLine(c.arguments).command, c.command);
  }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  // The messages are part of what users see, so a change of wording has to be made here too. The
  // cases run from a missing or unknown command through malformed values to options that exclude
  // each other. Limits are tested just outside their range: 65 jobs where 64 is the most, an
  // indent of 17 where 16 is, and a busy timeout of 2147483648, one more than a signed 32-bit
  // integer holds.
  const struct {
    Arguments arguments;
    const char* message;
  } kCases[] = {
      {{}, "no command given"},
      {{"import"}, "unknown command 'import'"},
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"--version", "x"}, "unknown option '--version'"},
      {{"export"}, "export needs a SOURCE"},
      {{"export", "shop.db"}, "export needs a QUERY or --query-file FILE"},
      {{"export", "shop.db", "SELECT 1", "extra"}, "unexpected argument 'extra'"},
      {{"export", "shop.db", "SELECT 1", "--query-file", "q.sql"},
       "a QUERY and --query-file cannot both be given"},
      {{"export", "sqlite:", "SELECT 1"}, "SOURCE is empty"},
      {{"export", "shop.db", "SELECT 1", "--bogus"}, "unknown option '--bogus'"},
      {{"export", "shop.db", "SELECT 1", "--jobs", "0"}, "option --jobs needs 1 or more"},
      {{"export", "shop.db", "SELECT 1", "--jobs", "65"},
       "option --jobs needs 1 to 64 threads, got 65"},
      {{"export", "shop.db", "SELECT 1", "--row-tag"}, "option --row-tag needs a value"},
      {{"export", "shop.db", "SELECT 1", "--cdata=yes"}, "option --cdata takes no value"},
      {{"export", "shop.db", "SELECT 1", "--output="}, "option --output needs a file name"},
      {{"export", "shop.db", "SELECT 1", "--attribute", "novalue"},
       "--attribute needs NAME=VALUE, got 'novalue'"},
      {{"export", "shop.db", "SELECT 1", "--attribute", "=v"},
       "--attribute needs NAME=VALUE, got '=v'"},
      {{"export", "shop.db", "SELECT 1", "--encoding", "no-such-charset"},
       "--encoding: the C library's iconv does not know the charset 'no-such-charset'"},
      {{"export", "shop.db", "SELECT 1", "--encoding", "EBCDIC-US"},
       "--encoding: the charset 'EBCDIC-US' does not write ASCII as ASCII; use an "
       "ASCII-compatible one or UTF-16"},
      {{"export", "shop.db", "SELECT 1", "--encoding", "UTF-16LE"},
       "--encoding: the charset 'UTF-16LE' does not write ASCII as ASCII; use an "
       "ASCII-compatible one or UTF-16"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "=urn:x"},
       "--namespace needs URI or PREFIX=URI, got '=urn:x'"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "1p=urn:x"},
       "--namespace: the prefix '1p' is not an XML name without a colon (an NCName)"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "xsi=urn:x"},
       "--namespace: the prefix 'xsi' is reserved"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "urn:a b"},
       "--namespace: the URI 'urn:a b' is empty or holds a space, a control character, '\"', "
       "'<' or '&'"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "p="},
       "--namespace: the URI '' is empty or holds a space, a control character, '\"', '<' or "
       "'&'"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "urn:a", "--namespace", "urn:b"},
       "--namespace: the default namespace is given twice"},
      {{"export", "shop.db", "SELECT 1", "--namespace", "p=urn:a", "--namespace", "p=urn:b"},
       "--namespace: the prefix 'p' is declared twice"},
      {{"export", "shop.db", "SELECT 1", "--prefix", "p"}, "--prefix p needs --namespace p=URI"},
      {{"export", "shop.db", "SELECT 1", "--prefix="}, "option --prefix needs a prefix"},
      {{"export", "shop.db", "SELECT 1", "--schema-location", "a b"},
       "--schema-location: 'a b' holds a space, a control character, '\"', '<' or '&'"},
      {{"export", "shop.db", "SELECT 1", "--attribute", "xmlns=urn:x"},
       "--attribute xmlns: namespaces are declared with --namespace URI or --namespace "
       "PREFIX=URI"},
      {{"export", "shop.db", "SELECT 1", "--attribute", "xmlns:p=urn:x"},
       "--attribute xmlns:p: namespaces are declared with --namespace URI or --namespace "
       "PREFIX=URI"},
      {{"export", "shop.db", "SELECT 1", "--xml-columns", "a,,b"},
       "--xml-columns needs NAME,..., got 'a,,b'"},
      {{"export", "shop.db", "SELECT 1", "--invalid-xml", "skip"},
       "unknown --invalid-xml 'skip' (use error or escape)"},
      {{"export", "shop.db", "SELECT 1", "--newline", "cr"},
       "unknown --newline 'cr' (use crlf or lf)"},
      {{"export", "shop.db", "SELECT 1", "--indent", "x"},
       "option --indent needs a number of spaces, got 'x'"},
      {{"export", "shop.db", "SELECT 1", "--indent", "17"},
       "--indent: the spaces per level are 0 to 16"},
      {{"export", "shop.db", "SELECT 1", "--raw", "--namespace", "urn:x"},
       "--namespace shapes the well-formed output and cannot go with --raw"},
      {{"export", "shop.db", "SELECT 1", "--raw", "--indent", "2"},
       "--indent shapes the well-formed output and cannot go with --raw"},
      {{"export", "shop.db", "SELECT 1", "--raw", "--encoding", "koi8-r"},
       "--encoding shapes the well-formed output and cannot go with --raw"},
      {{"export", "shop.db", "SELECT 1", "--start-tag", ""},
       "--start-tag \"\" leaves the rows without a root element, and rows without a root are "
       "not an XML document; give a start tag, or add --raw"},
      {{"export", "shop.db", "SELECT 1", "--null", "none"},
       "unknown --null 'none' (use empty, nil or omit)"},
      {{"export", "shop.db", "SELECT 1", "--invalid-chars=skip"},
       "unknown --invalid-chars 'skip' (use replace or error)"},
      {{"export", "shop.db", "SELECT 1", "--raw", "--null", "nil"},
       "--null shapes the well-formed output and cannot go with --raw"},
      {{"export", "shop.db", "SELECT 1", "--invalid-chars", "error", "--raw"},
       "--invalid-chars shapes the well-formed output and cannot go with --raw"},
      {{"export", "shop.db", "SELECT 1", "--values", "iso"},
       "unknown --values 'iso' (use xsd or classic)"},
      {{"export", "shop.db", "SELECT 1", "--values=xsd", "--raw"},
       "--raw writes the library's own value forms and cannot go with --values xsd"},
      {{"export", "shop.db", "SELECT 1", "--schema", ""}, "option --schema needs a file name"},
      {{"export", "shop.db", "SELECT 1", "--schema", "s.xsd", "--raw"},
       "--schema describes the well-formed output, and --raw writes names and values as they "
       "are, which no schema can describe; leave out --raw"},
      {{"export", "shop.db", "SELECT 1", "--schema", "s.xsd", "--values", "classic"},
       "--schema describes the xsd value forms (true, 2025-04-09T19:45:33), and --values "
       "classic writes others (True, 4/9/2025 7:45:33 PM); leave out --values classic"},
      {{"export", "shop.db", "SELECT 1", "--schema", "s.xsd", "--number-rows"},
       "--schema cannot describe numbered row elements (Row1, Row2, ...): a schema names each "
       "element it allows; leave out --number-rows"},
      {{"export", "shop.db", "SELECT 1", "--schema", "a.xml", "-o", "a.xml"},
       "--schema and --output name the same file"},
      {{"export", "shop.db", "SELECT 1", "--busy-timeout", "-1"},
       "option --busy-timeout needs a number of milliseconds, got '-1'"},
      {{"export", "shop.db", "SELECT 1", "--busy-timeout", "2147483648"},
       "option --busy-timeout needs a number of milliseconds, got '2147483648'"},
      {{"export", "shop.db", "SELECT 1", "--compress", "zip"},
       "unknown compression 'zip' (use gzip, zstd or none)"},
      {{"export", "shop.db", "SELECT 1", "--compress-threads", "four"},
       "option --compress-threads needs a number of threads, got 'four'"},
      {{"export", "shop.db", "SELECT 1", "--connect-timeout", "1.5"},
       "option --connect-timeout needs a number of seconds, got '1.5'"},
      {{"export", "shop.db", "SELECT 1", "--read-timeout", ""},
       "option --read-timeout needs a number of seconds, got ''"},
      {{"export", "shop.db", "SELECT 1", "--param"}, "option --param needs a value"},
      {{"export", "shop.db", "SELECT 1", "--param-null=x"}, "option --param-null takes no value"},
      {{"export", "shop.db", "SELECT 1", "--attributes", "id,,name"},
       "option --attributes names an empty column in 'id,,name'"},
      {{"export", "shop.db", "SELECT 1", "--group", "Customer"},
       "--group needs TAG:KEY[,KEY...], got 'Customer'"},
      {{"export", "shop.db", "SELECT 1", "--group", ":id"}, "--group needs TAG:KEY[,KEY...], got ':id'"},
      {{"export", "shop.db", "SELECT 1", "--group", "C:"}, "option --group names an empty column in ''"},
      {{"export", "shop.db", "SELECT 1", "--paths", "--raw"},
       "the shape options (--attributes, --paths, --group, --skip-null-rows) write markup, which "
       "is off (--raw)"},
      {{"export", "shop.db", "SELECT 1", "--skip-null-rows", "--number-rows"},
       "--number-rows does not go with the shape options (--attributes, --paths, --group, "
       "--skip-null-rows)"},
  };
  for (const auto& c : kCases) {
    // The message labels the case, since many of the argument lists begin alike.
    SCOPED_TRACE(c.message);
    try {
      ParseCommandLine(c.arguments);
      // Reached only when nothing was thrown. Without it, a bad command line that was accepted
      // would pass unnoticed, as the catch block below would never run.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // Compares the characters, where a plain equality check would compare two pointers. An
      // exception of another type is not caught here and fails the test through GoogleTest.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vornet::tool
