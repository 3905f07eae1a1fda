/*
 * Turns the keyword arguments of an export call into option structs, checking Python types and
 * forms on the way. ReadExportArguments walks the keywords once and hands each value to a reader
 * for its kind (text, flag, number, choice, names, pairs), which returns a C++ value or raises an
 * error naming the option. Options that depend on one another, such as raw with markup or jobs
 * with partition_column, are held in locals and settled after the loop, so the order of the
 * keywords does not change the result. The code works on Python objects throughout, so the GIL
 * must be held.
 */
#include "export_arguments.h"

#include <limits>
#include <string_view>
#include <utility>

namespace vornet::python {

namespace py = pybind11;

namespace {

// Builds the one form of type error the readers share from the option, the accepted form and the
// type of the value given: row_tag=5 gives "row_tag must be str, not int". It does not return, so
// callers need no value after it.
[[noreturn]] void RaiseType(const std::string& option, const std::string& wanted,
                            py::handle given) {
  throw py::type_error(option + " must be " + wanted + ", not " +
                       std::string(py::str(py::type::handle_of(given).attr("__name__"))));
}

// Folds ASCII letters only and does not consult the locale. The bytes of a multi-byte UTF-8
// character lie outside 'A' to 'Z', so they pass unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    // For 'N' the sum is 13 + 'a', which is 'n'.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Nothing is converted to text here: a number or None is a type error, so an option that accepts
// None must test for it before calling. The result is UTF-8.
std::string TextOption(const std::string& option, py::handle value) {
  if (!py::isinstance<py::str>(value)) RaiseType(option, "str", value);
  return value.cast<std::string>();
}

// Strict on purpose of the type: 0, 1 and None are refused, not read by their truth value.
bool FlagOption(const std::string& option, py::handle value) {
  if (!py::isinstance<py::bool_>(value)) RaiseType(option, "bool", value);
  return value.cast<bool>();
}

// One of the names of choices, as the tool takes it (lower case).
template <typename T, std::size_t N>
T ChoiceOption(const std::string& option, py::handle value,
               const std::pair<const char*, T> (&choices)[N], const char* shown) {
  // TextOption runs first, so a value that is not a str raises TypeError, while a str of no known
  // name raises ValueError below. null='NIL' is lowered to "nil" and matches.
  const std::string name = Lower(TextOption(option, value));
  for (const auto& [choice, result] : choices) {
    if (name == choice) return result;
  }
  // The message quotes the value as the caller spelled it, not the lowered copy that was compared.
  throw py::value_error(option + ": unknown value '" + value.cast<std::string>() + "' (use " +
                        shown + ")");
}

// A Python int in the range of 32 bits; what the option allows within it is
// the library's rule where it has one.
std::int32_t IntegerOption(const std::string& option, py::handle value) {
  // In Python bool is a subclass of int, so True would pass the int test; it has to be ruled out
  // first.
  if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
    RaiseType(option, "int", value);
  }
  // Read in 64 bits before the range test: 3000000000 fits here and is reported as out of range,
  // where a direct narrowing would have changed its value.
  const auto number = value.cast<long long>();
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error(option + " is out of range: " + std::to_string(number));
  }
  return static_cast<std::int32_t>(number);
}

// IntegerOption with the negative half cut off. Callers that cast the result to unsigned, as for
// compress_threads and jobs, rely on this: -1 would otherwise become a huge count.
std::int32_t CountOption(const std::string& option, py::handle value) {
  const std::int32_t number = IntegerOption(option, value);
  if (number < 0) {
    throw py::value_error(option + " must be from 0 to 2147483647, not " + std::to_string(number));
  }
  return number;
}

// A list of names: any sequence of str but a str itself, which would be
// read as its characters; None is none.
std::vector<std::string> NamesOption(const std::string& option, py::handle value) {
  std::vector<std::string> names;
  if (value.is_none()) return names;
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
      !py::isinstance<py::sequence>(value)) {
    RaiseType(option, "a list of str", value);
  }
  for (const py::handle name : value.cast<py::sequence>()) {
    // Each item is checked by itself, so xml_columns=['a', 5] is reported as "a name of
    // xml_columns must be str, not int". An empty sequence gives an empty list, the same as None.
    names.push_back(TextOption("a name of " + option, name));
  }
  return names;
}

// Calls read(key, value) for each item of a dict, or each (key, value) pair
// of a sequence, in order; None is none.
template <typename Read>
void ForEachPair(const std::string& option, py::handle value, const char* pair, Read read) {
  if (value.is_none()) return;
  if (py::isinstance<py::dict>(value)) {
    // A dict is walked in insertion order, so the order in which the caller wrote the items is the
    // order read sees. Keys are not type-checked here; read does that.
    for (const auto& [key, item] : value.cast<py::dict>()) read(key, item);
    return;
  }
  // A str is a sequence to Python, so it is excluded by name; else its characters would be taken
  // for the items.
  if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value)) {
    RaiseType(option, std::string("a dict or a list of ") + pair + " pairs", value);
  }
  for (const py::handle item : value.cast<py::sequence>()) {
    // A str of two characters would pass the length test: 'ab' would become the pair ('a', 'b').
    // The str test therefore comes before the length.
    if (py::isinstance<py::str>(item) || !py::isinstance<py::sequence>(item) ||
        py::len(item) != 2) {
      throw py::value_error(option + ": each item must be a " + pair + " pair");
    }
    read(item[py::int_(0)], item[py::int_(1)]);
  }
}

// A value as text, the form the library takes a parameter or a bound in;
// None is nullopt (a NULL parameter, a bound not given).
std::optional<std::string> ValueText(const std::string& option, py::handle value) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // This must come before the int test below, which a bool would pass and turn into 'True' or
  // 'False'.
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error(option + ": a bool has no one text form in SQL; pass '1', 'true' or 1");
  }
  const py::module_ datetime = py::module_::import("datetime");
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value) ||
      py::isinstance(value, py::module_::import("decimal").attr("Decimal"))) {
    // Python's own str gives the digits: Decimal('1.50') becomes '1.50' with its trailing zero
    // kept, and the float 0.1 becomes '0.1'.
    return py::str(value).cast<std::string>();
  }
  // datetime.datetime is a subclass of date, so it is taken here too, with its time: isoformat
  // gives '2024-05-01T10:30:00' for half past ten, and '2024-05-01' for a plain date.
  if (py::isinstance(value, datetime.attr("date")) ||
      py::isinstance(value, datetime.attr("time"))) {
    return value.attr("isoformat")().cast<std::string>();
  }
  RaiseType(option, "str, int, float, decimal.Decimal, a date or time, or None", value);
}

// Reads params in either of two shapes: a dict gives named parameters, any other sequence gives
// parameters without names, whose order is all that identifies them. The caller has to deal with
// None first, as it is refused here.
std::vector<QueryParameter> ParametersOption(py::handle value) {
  std::vector<QueryParameter> parameters;
  if (py::isinstance<py::dict>(value)) {
    for (const auto& [name, item] : value.cast<py::dict>()) {
      std::string key = TextOption("a name of params", name);
      // The test for an empty name comes before key[0] is looked at for its prefix, so there is a
      // first character to look at.
      if (key.empty()) throw py::value_error("params: a name is empty");
      // A bare name ties to ":name", the form every source accepts.
      if (key[0] != ':' && key[0] != '@' && key[0] != '$') key.insert(0, 1, ':');
      // {'id': 7} is stored as ":id" with the text "7", while '@id' keeps its own prefix. A value
      // of None is stored as nullopt under its name, so the parameter is still present.
      parameters.push_back({std::move(key), ValueText("a value of params", item)});
    }
    return parameters;
  }
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
      !py::isinstance<py::sequence>(value)) {
    RaiseType("params", "a sequence or a dict", value);
  }
  for (const py::handle item : value.cast<py::sequence>()) {
    // nullopt as the name marks the parameter as positional; an empty sequence leaves the list
    // empty.
    parameters.push_back({std::nullopt, ValueText("a value of params", item)});
  }
  return parameters;
}

std::vector<std::pair<std::string, std::string>> AttributesOption(py::handle value) {
  std::vector<std::pair<std::string, std::string>> attributes;
  ForEachPair("attributes", value, "(name, value)",
              [&attributes](py::handle name, py::handle text) {
                std::string key = TextOption("an attribute's name", name);
                // Only the name has to be non-empty; an attribute with the value '' is accepted.
                if (key.empty()) throw py::value_error("attributes: a name is empty");
                attributes.emplace_back(std::move(key), TextOption("an attribute's value", text));
              });
  return attributes;
}

// (prefix, URI) pairs; the prefix "" declares the default namespace.
std::vector<std::pair<std::string, std::string>> NamespacesOption(py::handle value) {
  std::vector<std::pair<std::string, std::string>> namespaces;
  ForEachPair("namespaces", value, "(prefix, URI)",
              [&namespaces](py::handle prefix, py::handle uri) {
                // Neither text is tested for being empty here, since an empty prefix has a meaning
                // of its own.
                namespaces.emplace_back(TextOption("a prefix of namespaces", prefix),
                                        TextOption("a URI of namespaces", uri));
              });
  return namespaces;
}

// (tag, keys) pairs, outermost first.
std::vector<ShapeOptions::Group> GroupsOption(py::handle value) {
  std::vector<ShapeOptions::Group> groups;
  ForEachPair("groups", value, "(tag, keys)", [&groups](py::handle tag, py::handle keys) {
    // The keys go through NamesOption, so ('dept', None) is a group with no keys, and ('dept',
    // 'id') raises instead of being read as the keys 'i' and 'd'.
    groups.push_back({TextOption("a tag of groups", tag), NamesOption("the keys of groups", keys)});
  });
  return groups;
}

}  // namespace

// Looks at the type alone and never touches the file system. Callers use it to choose between a
// path and a file object, and an object that has both __fspath__ and write() counts as a path.
bool IsPath(py::handle object) {
  return py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object) ||
         py::hasattr(object, "__fspath__");
}

std::string PathArgument(py::handle path, const char* what) {
  if (!IsPath(path)) RaiseType(what, "a path (str, bytes or os.PathLike)", path);
  // os.fsencode accepts all three forms and returns bytes in the file system's encoding. On POSIX
  // a name that Python decoded with surrogate escapes comes back as its original bytes, so files
  // whose names are not valid UTF-8 can still be named.
  const py::object name = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = name.cast<std::string>();
  if (bytes.empty()) throw py::value_error(std::string(what) + " is an empty path");
  // System calls take a path as a C string, which ends at the first NUL: 'a\0b' would name the
  // file 'a'.
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error(std::string(what) + " holds a NUL character");
  }
  return bytes;
}

ExportArguments ReadExportArguments(const py::kwargs& kwargs, bool for_cursor) {
  ExportArguments arguments;
  ExportOptions& options = arguments.options;
  SourceOptions& source = arguments.source;
  source.lock_timeout_ms = 5000;  // the tool's --busy-timeout
  // These stay optional so that an option left out can be told from one given with its default
  // value; the checks after the loop depend on the difference.
  std::optional<bool> raw;
  std::optional<bool> markup;
  bool values_given = false;
  std::optional<std::string> partition_column;
  std::optional<std::int32_t> jobs;
  PartitionOptions split;
  static constexpr std::pair<const char*, NullMarkup> kNull[] = {
      {"empty", NullMarkup::kEmptyElement}, {"nil", NullMarkup::kNil}, {"omit", NullMarkup::kOmit}};
  static constexpr std::pair<const char*, InvalidCharacterMarkup> kInvalid[] = {
      {"replace", InvalidCharacterMarkup::kReplace}, {"error", InvalidCharacterMarkup::kError}};
  static constexpr std::pair<const char*, ValueForm> kValues[] = {{"xsd", ValueForm::kXsd},
                                                                  {"classic", ValueForm::kClassic}};
  static constexpr std::pair<const char*, Compression> kCompress[] = {
      {"gzip", Compression::kGzip}, {"zstd", Compression::kZstd}, {"none", Compression::kNone}};
  static constexpr std::pair<const char*, InvalidXmlMarkup> kInvalidXml[] = {
      {"error", InvalidXmlMarkup::kError}, {"escape", InvalidXmlMarkup::kEscape}};
  static constexpr std::pair<const char*, Newline> kNewline[] = {{"crlf", Newline::kCrLf},
                                                                 {"lf", Newline::kLf}};

  for (const auto& [key, value] : kwargs) {
    const std::string name = key.cast<std::string>();
    const bool split_option = name == "partition_column" || name == "partitions" ||
                              name == "lower_bound" || name == "upper_bound" ||
                              name == "partition";
    const bool source_option = split_option || name == "params" || name == "connect_timeout" ||
                               name == "read_timeout" || name == "busy_timeout";
    // The name alone decides, before the value is looked at, so partition_column=None is refused
    // for a cursor as well.
    if (source_option && for_cursor) {
      throw py::type_error(name + " is an option of a SOURCE; a cursor has run its query already");
    }
    if (name == "start_tag") {
      options.start_tag = TextOption(name, value);
    } else if (name == "row_tag") {
      options.row_tag = TextOption(name, value);
      if (options.row_tag.empty()) throw py::value_error("row_tag is empty");
    } else if (name == "number_rows") {
      options.number_rows = FlagOption(name, value);
    } else if (name == "cdata") {
      options.cdata = FlagOption(name, value);
    } else if (name == "attributes") {
      // None leaves the option as ExportOptions sets it. The same holds for schema, prefix,
      // schema_location, params and partition_column below.
      if (!value.is_none()) options.attributes = AttributesOption(value);
    } else if (name == "raw") {
      raw = FlagOption(name, value);
    } else if (name == "markup") {
      markup = FlagOption(name, value);
    } else if (name == "null") {
      options.markup.null_markup = ChoiceOption(name, value, kNull, "empty, nil or omit");
    } else if (name == "invalid_chars") {
      options.markup.invalid_characters = ChoiceOption(name, value, kInvalid, "replace or error");
    } else if (name == "values") {
      options.values = ChoiceOption(name, value, kValues, "xsd or classic");
      // Noted so that raw output does not overwrite an explicit choice with the classic form at
      // the end.
      values_given = true;
    } else if (name == "encoding") {
      NamedCharset charset = CharsetNamed(TextOption(name, value));
      options.code_page = charset.code_page;
      options.encoding = std::move(charset.encoding);
    } else if (name == "schema") {
      if (!value.is_none()) options.schema = PathArgument(value, "schema");
    } else if (name == "compress") {
      // Three forms are told apart: None clears the choice, True means gzip and False none, and a
      // str names the method. The bool test comes before ChoiceOption, which would refuse a bool
      // as not being text.
      if (value.is_none()) {
        options.compression.reset();
      } else if (py::isinstance<py::bool_>(value)) {
        options.compression = value.cast<bool>() ? Compression::kGzip : Compression::kNone;
      } else {
        options.compression = ChoiceOption(name, value, kCompress, "gzip, zstd or none");
      }
    } else if (name == "compress_threads") {
      options.compress_threads = static_cast<unsigned>(CountOption(name, value));
    } else if (name == "attribute_columns") {
      options.shape.attributes = NamesOption(name, value);
    } else if (name == "paths") {
      options.shape.paths = FlagOption(name, value);
    } else if (name == "groups") {
      options.shape.groups = GroupsOption(value);
    } else if (name == "skip_null_rows") {
      options.shape.skip_null_rows = FlagOption(name, value);
    } else if (name == "namespaces") {
      options.namespaces = NamespacesOption(value);
    } else if (name == "prefix") {
      if (!value.is_none()) options.prefix = TextOption(name, value);
    } else if (name == "schema_location") {
      if (!value.is_none()) options.schema_location = TextOption(name, value);
    } else if (name == "xml_columns") {
      options.xml_columns = NamesOption(name, value);
    } else if (name == "invalid_xml") {
      options.invalid_xml = ChoiceOption(name, value, kInvalidXml, "error or escape");
    } else if (name == "newline") {
      options.layout.newline = ChoiceOption(name, value, kNewline, "crlf or lf");
    } else if (name == "indent") {
      options.layout.indent = IntegerOption(name, value);
    } else if (name == "params") {
      if (!value.is_none()) source.parameters = ParametersOption(value);
    } else if (name == "connect_timeout") {
      source.connect_timeout_seconds = CountOption(name, value);
    } else if (name == "read_timeout") {
      source.read_timeout_seconds = CountOption(name, value);
    } else if (name == "busy_timeout") {
      source.lock_timeout_ms = CountOption(name, value);
    } else if (name == "partition_column") {
      if (!value.is_none()) partition_column = TextOption(name, value);
    } else if (name == "partitions") {
      split.partitions = CountOption(name, value);
    } else if (name == "lower_bound") {
      split.lower_bound = ValueText(name, value);
    } else if (name == "upper_bound") {
      split.upper_bound = ValueText(name, value);
    } else if (name == "jobs") {
      jobs = CountOption(name, value);
    } else if (name == "partition") {
      if (!value.is_none()) arguments.part = CountOption(name, value);
    } else if (name == "batch_size") {
      arguments.batch_size = CountOption(name, value);
      // A fetch of zero rows would never move through the cursor's result, so the lowest size is
      // 1.
      if (arguments.batch_size == 0) throw py::value_error("batch_size must be 1 or more");
    } else {
      // Reached when no name above matched, so a misspelled option raises instead of being
      // ignored. A new option needs its branch before this one, and its name in source_option if
      // it does not apply to a cursor.
      throw py::type_error("export() got an unexpected keyword argument '" + name + "'");
    }
  }

  // As the tool, the split's defaults given alone are let be; jobs are the
  // ranges read at once with a partition column, and else the threads that
  // make the rows into text.
  const PartitionOptions whole;
  // Compared with a default-made PartitionOptions, so the check follows the library's default and
  // no number is repeated here.
  const bool split_given = split.partitions != whole.partitions ||
                           split.lower_bound.has_value() || split.upper_bound.has_value() ||
                           arguments.part.has_value();
  // arguments.partition is set in this branch only, and a part without a column raises in the
  // next. Whoever finds arguments.part set can therefore use arguments.partition without testing
  // it.
  if (partition_column.has_value()) {
    split.column = std::move(*partition_column);
    if (jobs.has_value()) split.jobs = *jobs;
    arguments.partition = std::move(split);
  } else if (split_given) {
    throw py::value_error(
        "partitions, lower_bound, upper_bound and partition split the query by a key: "
        "give partition_column");
  } else if (jobs.has_value()) {
    options.jobs = static_cast<unsigned>(*jobs);
  }
  // The two are opposites, so equal values contradict each other: raw=True with markup=True
  // raises, raw=True with markup=False agrees and passes.
  if (raw.has_value() && markup.has_value() && *raw == *markup) {
    throw py::value_error("raw and markup say opposite things; give one of them");
  }
  // raw decides when given, else markup, else the output is well formed. raw=True gives false,
  // markup=False alone gives false, and neither gives true.
  options.markup.well_formed = raw.has_value() ? !*raw : markup.value_or(true);
  // Raw output is the library's own, its value forms included; the library
  // refuses values='xsd', null and invalid_chars with it.
  if (!options.markup.well_formed && !values_given) options.values = ValueForm::kClassic;
  return arguments;
}

}  // namespace vornet::python
