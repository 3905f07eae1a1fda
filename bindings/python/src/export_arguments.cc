#include "export_arguments.h"

#include <limits>
#include <string_view>
#include <utility>

namespace vornet::python {

namespace py = pybind11;

namespace {

[[noreturn]] void RaiseType(const std::string& option, const std::string& wanted,
                            py::handle given) {
  throw py::type_error(option + " must be " + wanted + ", not " +
                       std::string(py::str(py::type::handle_of(given).attr("__name__"))));
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string TextOption(const std::string& option, py::handle value) {
  if (!py::isinstance<py::str>(value)) RaiseType(option, "str", value);
  return value.cast<std::string>();
}

bool FlagOption(const std::string& option, py::handle value) {
  if (!py::isinstance<py::bool_>(value)) RaiseType(option, "bool", value);
  return value.cast<bool>();
}

// One of the names of choices, as the tool takes it (lower case).
template <typename T, std::size_t N>
T ChoiceOption(const std::string& option, py::handle value,
               const std::pair<const char*, T> (&choices)[N], const char* shown) {
  const std::string name = Lower(TextOption(option, value));
  for (const auto& [choice, result] : choices) {
    if (name == choice) return result;
  }
  throw py::value_error(option + ": unknown value '" + value.cast<std::string>() + "' (use " +
                        shown + ")");
}

std::int32_t CountOption(const std::string& option, py::handle value) {
  if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
    RaiseType(option, "int", value);
  }
  const auto number = value.cast<long long>();
  if (number < 0 || number > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error(option + " must be from 0 to 2147483647, not " + std::to_string(number));
  }
  return static_cast<std::int32_t>(number);
}

// A value as text, the form the library takes a parameter or a bound in;
// None is nullopt (a NULL parameter, a bound not given).
std::optional<std::string> ValueText(const std::string& option, py::handle value) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error(option + ": a bool has no one text form in SQL; pass '1', 'true' or 1");
  }
  const py::module_ datetime = py::module_::import("datetime");
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value) ||
      py::isinstance(value, py::module_::import("decimal").attr("Decimal"))) {
    return py::str(value).cast<std::string>();
  }
  if (py::isinstance(value, datetime.attr("date")) ||
      py::isinstance(value, datetime.attr("time"))) {
    return value.attr("isoformat")().cast<std::string>();
  }
  RaiseType(option, "str, int, float, decimal.Decimal, a date or time, or None", value);
}

std::vector<QueryParameter> ParametersOption(py::handle value) {
  std::vector<QueryParameter> parameters;
  if (py::isinstance<py::dict>(value)) {
    for (const auto& [name, item] : value.cast<py::dict>()) {
      std::string key = TextOption("a name of params", name);
      if (key.empty()) throw py::value_error("params: a name is empty");
      // A bare name ties to ":name", the form every source accepts.
      if (key[0] != ':' && key[0] != '@' && key[0] != '$') key.insert(0, 1, ':');
      parameters.push_back({std::move(key), ValueText("a value of params", item)});
    }
    return parameters;
  }
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
      !py::isinstance<py::sequence>(value)) {
    RaiseType("params", "a sequence or a dict", value);
  }
  for (const py::handle item : value.cast<py::sequence>()) {
    parameters.push_back({std::nullopt, ValueText("a value of params", item)});
  }
  return parameters;
}

std::vector<std::pair<std::string, std::string>> AttributesOption(py::handle value) {
  std::vector<std::pair<std::string, std::string>> attributes;
  const auto add = [&attributes](py::handle name, py::handle text) {
    std::string key = TextOption("an attribute's name", name);
    if (key.empty()) throw py::value_error("attributes: a name is empty");
    attributes.emplace_back(std::move(key), TextOption("an attribute's value", text));
  };
  if (py::isinstance<py::dict>(value)) {
    for (const auto& [name, text] : value.cast<py::dict>()) add(name, text);
    return attributes;
  }
  if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value)) {
    RaiseType("attributes", "a dict or a list of (name, value) pairs", value);
  }
  for (const py::handle pair : value.cast<py::sequence>()) {
    if (py::isinstance<py::str>(pair) || !py::isinstance<py::sequence>(pair) ||
        py::len(pair) != 2) {
      throw py::value_error("attributes: each item must be a (name, value) pair");
    }
    add(pair[py::int_(0)], pair[py::int_(1)]);
  }
  return attributes;
}

}  // namespace

bool IsPath(py::handle object) {
  return py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object) ||
         py::hasattr(object, "__fspath__");
}

std::string PathArgument(py::handle path, const char* what) {
  if (!IsPath(path)) RaiseType(what, "a path (str, bytes or os.PathLike)", path);
  const py::object name = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = name.cast<std::string>();
  if (bytes.empty()) throw py::value_error(std::string(what) + " is an empty path");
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
  std::optional<bool> raw;
  std::optional<bool> markup;
  bool values_given = false;
  bool null_given = false;
  bool invalid_given = false;
  std::optional<std::string> partition_column;
  PartitionOptions split;
  static constexpr std::pair<const char*, NullMarkup> kNull[] = {
      {"empty", NullMarkup::kEmptyElement}, {"nil", NullMarkup::kNil}, {"omit", NullMarkup::kOmit}};
  static constexpr std::pair<const char*, InvalidCharacterMarkup> kInvalid[] = {
      {"replace", InvalidCharacterMarkup::kReplace}, {"error", InvalidCharacterMarkup::kError}};
  static constexpr std::pair<const char*, ValueForm> kValues[] = {{"xsd", ValueForm::kXsd},
                                                                  {"classic", ValueForm::kClassic}};
  static constexpr std::pair<const char*, std::uint32_t> kEncoding[] = {
      {"utf-8", 65001}, {"utf8", 65001}, {"windows-1252", 1252}, {"cp1252", 1252}};
  static constexpr std::pair<const char*, Compression> kCompress[] = {{"gzip", Compression::kGzip},
                                                                      {"none", Compression::kNone}};

  for (const auto& [key, value] : kwargs) {
    const std::string name = key.cast<std::string>();
    const bool split_option = name == "partition_column" || name == "partitions" ||
                              name == "lower_bound" || name == "upper_bound" || name == "jobs" ||
                              name == "partition";
    const bool source_option = split_option || name == "params" || name == "connect_timeout" ||
                               name == "read_timeout" || name == "busy_timeout";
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
      if (!value.is_none()) options.attributes = AttributesOption(value);
    } else if (name == "raw") {
      raw = FlagOption(name, value);
    } else if (name == "markup") {
      markup = FlagOption(name, value);
    } else if (name == "null") {
      options.markup.null_markup = ChoiceOption(name, value, kNull, "empty, nil or omit");
      null_given = true;
    } else if (name == "invalid_chars") {
      options.markup.invalid_characters = ChoiceOption(name, value, kInvalid, "replace or error");
      invalid_given = true;
    } else if (name == "values") {
      options.values = ChoiceOption(name, value, kValues, "xsd or classic");
      values_given = true;
    } else if (name == "encoding") {
      options.code_page = ChoiceOption(name, value, kEncoding, "utf-8 or windows-1252");
    } else if (name == "schema") {
      if (!value.is_none()) options.schema = PathArgument(value, "schema");
    } else if (name == "compress") {
      if (value.is_none()) {
        options.compression.reset();
      } else if (py::isinstance<py::bool_>(value)) {
        options.compression = value.cast<bool>() ? Compression::kGzip : Compression::kNone;
      } else {
        options.compression = ChoiceOption(name, value, kCompress, "gzip or none");
      }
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
      split.jobs = CountOption(name, value);
    } else if (name == "partition") {
      if (!value.is_none()) arguments.part = CountOption(name, value);
    } else if (name == "batch_size") {
      arguments.batch_size = CountOption(name, value);
      if (arguments.batch_size == 0) throw py::value_error("batch_size must be 1 or more");
    } else {
      throw py::type_error("export() got an unexpected keyword argument '" + name + "'");
    }
  }

  // As the tool, the split's defaults given alone are let be.
  const PartitionOptions whole;
  const bool split_given = split.partitions != whole.partitions || split.jobs != whole.jobs ||
                           split.lower_bound.has_value() || split.upper_bound.has_value() ||
                           arguments.part.has_value();
  if (partition_column.has_value()) {
    split.column = std::move(*partition_column);
    arguments.partition = std::move(split);
  } else if (split_given) {
    throw py::value_error(
        "partitions, lower_bound, upper_bound, jobs and partition split the query by a key: "
        "give partition_column");
  }
  if (raw.has_value() && markup.has_value() && *raw == *markup) {
    throw py::value_error("raw and markup say opposite things; give one of them");
  }
  options.markup.well_formed = raw.has_value() ? !*raw : markup.value_or(true);
  if (!options.markup.well_formed) {
    // Raw output is the library's own, its value forms included.
    if (values_given && options.values == ValueForm::kXsd) {
      throw py::value_error(
          "raw writes the library's own value forms and cannot go with "
          "values='xsd'");
    }
    if (null_given) throw py::value_error("null shapes the well-formed output; leave out raw");
    if (invalid_given) {
      throw py::value_error("invalid_chars shapes the well-formed output; leave out raw");
    }
    options.values = ValueForm::kClassic;
  }
  return arguments;
}

}  // namespace vornet::python
