/*
 * Turns a FragmentSidecar into lines of key=value text and back, and compares the shapes of two
 * sidecars. SidecarText escapes each value so that it stays on one line; ReadSidecar checks the
 * format line, then fills the same fields key by key, with Reader undoing the escapes and raising
 * UsageError with the path and line. The two functions must change together, since a key that only
 * the writer knows is refused on reading. ShapeDifference names the first setting in which two
 * sidecars differ.
 */
#include "export/fragment_sidecar.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "vornet/export/export_error.h"

namespace vornet {
namespace {

// ReadSidecar compares the whole first line with this, so changing the text makes it refuse
// sidecars written before the change.
constexpr const char* kFormat = "vornet-fragment 1";
// The number of XsdType values, which holds only while kBase64Binary is the last of them. Each
// type takes one bit of an unsigned mask, so the count must not outgrow its width.
constexpr unsigned kXsdTypes = static_cast<unsigned>(XsdType::kBase64Binary) + 1;

// Backslash, line breaks and other control bytes become escapes, so a tab is written as \x09.
// Bytes from 0x80 up pass through unchanged, which keeps UTF-8 text readable; the unsigned char in
// the loop is what keeps them from comparing as less than 0x20. '=' needs no escape, because the
// reader splits at the first one.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      // Room for the backslash, the x, two hex digits and the terminating null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Holds the path and current line for error messages, and decodes values. It does not read the
// file itself: ReadSidecar calls NextLine after each line it takes. While line_ is 0, an error is
// about the file as a whole and names no line.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void Refuse(const std::string& why) const {
    throw UsageError("fragment sidecar " + Quoted(path_) +
                     (line_ > 0 ? ", line " + std::to_string(line_) : std::string()) + ": " + why);
  }

  // The inverse of Escaped. A doubled backslash must be consumed as a pair, or the text \\n, which
  // stands for a backslash and an n, would be read as a line break.
  std::string Unescaped(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        out += text[i];
        continue;
      }
      // A backslash at the very end yields a null here, which matches no escape and is refused.
      const char next = i + 1 < text.size() ? text[++i] : '\0';
      if (next == '\\') {
        out += '\\';
      } else if (next == 'n') {
        out += '\n';
      } else if (next == 'r') {
        out += '\r';
      } else if (next == 'x' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        // Skips the two hex digits; the loop's own increment then steps past the second. For \x09
        // at the start of the text, i goes from 1 to 3, and the next pass starts at 4.
        i += 2;
      } else {
        Refuse("a backslash that escapes nothing");
      }
    }
    return out;
  }

  template <typename Number>
  Number NumberOf(const std::string& text) const {
    Number value{};
    // from_chars stops at the first character that does not fit, so the end is compared too: "12x"
    // is refused, as are a leading space, a plus sign and a value out of Number's range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
      Refuse("'" + text + "' is no number");
    }
    return value;
  }

  void NextLine() { ++line_; }

 private:
  std::string path_;
  int line_ = 0;
};

const char* NullName(NullMarkup nulls) {
  switch (nulls) {
    case NullMarkup::kEmptyElement:
      return "empty";
    case NullMarkup::kNil:
      return "nil";
    case NullMarkup::kOmit:
      // Leaves the switch for the return below it, so the function returns a name on every path.
      break;
  }
  return "omit";
}

// A field's record as numbers: the types seen (bit n: XsdType n), null,
// empty, missing, the least and greatest integer, the decimal digits.
std::string RecordText(const ColumnRecord& record) {
  unsigned types = 0;
  for (unsigned t = 0; t < kXsdTypes; ++t) {
    // Having seen types 0 and 3 gives 1 + 8 = 9.
    if (record.Saw(static_cast<XsdType>(t))) types |= 1u << t;
  }
  std::ostringstream text;
  text << types << ' ' << record.SawNull() << ' ' << record.SawEmpty() << ' ' << record.SawMissing()
       << ' ' << record.LeastInteger() << ' ' << record.GreatestInteger() << ' '
       << record.DecimalDigits();
  return text.str();
}

// The record that RecordText wrote, rebuilt by adding what it saw.
ColumnRecord RecordOf(const std::string& text, const Reader& reader) {
  std::istringstream in(text);
  unsigned types = 0;
  int null = 0;
  int empty = 0;
  int missing = 0;
  std::int64_t least = 0;
  std::int64_t greatest = 0;
  std::int64_t digits = 0;
  if (!(in >> types >> null >> empty >> missing >> least >> greatest >> digits)) {
    reader.Refuse("a column's record is not seven numbers");
  }
  ColumnRecord record;
  for (unsigned t = 0; t < kXsdTypes; ++t) {
    if ((types >> t & 1u) == 0) continue;
    const auto type = static_cast<XsdType>(t);
    // Adding both ends restores the range: with -5 and 12 the rebuilt record has seen the same
    // least and greatest integer, though not the values between them.
    if (type == XsdType::kLong) {
      record.Add(XsdContent::Integer(least));
      record.Add(XsdContent::Integer(greatest));
    } else if (type == XsdType::kDecimal) {
      // The digits are passed along with the type, because XsdContent::Of(type) would have no
      // place for them.
      record.Add({XsdContent::Kind::kValue, XsdType::kDecimal, digits});
    } else {
      record.Add(XsdContent::Of(type));
    }
  }
  if (null != 0) record.Add(XsdContent::Null());
  if (empty != 0) record.Add(XsdContent::Empty());
  if (missing != 0) record.AddMissing();
  return record;
}

}  // namespace

// A 64-bit FNV-1a hash of the texts, as 16 hex digits with leading zeros. Both the order of the
// texts and their boundaries count: the null added after each one makes {"ab", "c"} and {"a",
// "bc"} hash different bytes.
std::string SplitDigest(const std::vector<std::string>& texts) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& text : texts) {
    for (unsigned char c : text + std::string(1, '\0')) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// Lists are written as repeated keys in their own order, and ReadSidecar appends them in that
// order. A name line must come before its value line, and a group-tag before its group-key lines,
// because the reader attaches the second to the latest first.
std::string SidecarText(const FragmentSidecar& sidecar) {
  const ExportOptions& shape = sidecar.shape;
  std::ostringstream out;
  const auto line = [&out](const char* key, const std::string& value) {
    out << key << '=' << Escaped(value) << '\n';
  };
  out << kFormat << '\n';
  line("start-tag", shape.start_tag);
  line("row-tag", shape.row_tag);
  line("cdata", shape.cdata ? "true" : "false");
  for (const auto& [name, value] : shape.attributes) {
    line("attribute-name", name);
    line("attribute-value", value);
  }
  line("markup", shape.markup.well_formed ? "on" : "off");
  line("null", NullName(shape.markup.null_markup));
  line("invalid-chars",
       shape.markup.invalid_characters == InvalidCharacterMarkup::kError ? "error" : "replace");
  line("values", shape.values == ValueForm::kXsd ? "xsd" : "classic");
  line("code-page", std::to_string(shape.code_page));
  for (const std::string& name : shape.shape.attributes) line("shape-attribute", name);
  line("paths", shape.shape.paths ? "true" : "false");
  for (const ShapeOptions::Group& group : shape.shape.groups) {
    line("group-tag", group.tag);
    for (const std::string& key : group.keys) line("group-key", key);
  }
  line("skip-null-rows", shape.shape.skip_null_rows ? "true" : "false");
  for (const auto& [prefix, uri] : shape.namespaces) {
    line("namespace-prefix", prefix);
    line("namespace-uri", uri);
  }
  line("prefix", shape.prefix);
  line("schema-location", shape.schema_location);
  for (const std::string& column : shape.xml_columns) line("xml-column", column);
  line("xml-types", shape.xml_types ? "true" : "false");
  line("invalid-xml", shape.invalid_xml == InvalidXmlMarkup::kEscape ? "escape" : "error");
  line("newline", shape.layout.newline == Newline::kLf ? "lf" : "crlf");
  line("indent", std::to_string(shape.layout.indent));
  line("encoding", shape.encoding);
  // One digit per field position, so true, false, true is written as 101. With no fields the value
  // is empty and reads back as an empty vector.
  std::string xml_fields;
  for (const bool xml : sidecar.xml_fields) xml_fields += xml ? '1' : '0';
  line("xml-fields", xml_fields);
  line("split", sidecar.split);
  line("part", std::to_string(sidecar.part));
  line("partitions", std::to_string(sidecar.partitions));
  for (const SchemaField& field : sidecar.fields) {
    // The type goes first because a column name may itself contain spaces.
    line("field", std::to_string(field.data_type) + " " + ToUtf8(field.name));
  }
  for (const ColumnRecord& record : sidecar.outcome.records) line("record", RecordText(record));
  line("rows", std::to_string(sidecar.outcome.rows));
  line("bytes", std::to_string(sidecar.outcome.bytes));
  const InvalidCharacterReport& replaced = sidecar.outcome.replaced;
  line("replaced", std::to_string(replaced.count));
  // The first replaced character and its place mean something only when there was one.
  if (replaced.count > 0) {
    line("replaced-character",
         std::to_string(static_cast<std::uint32_t>(replaced.first_character)));
    line("replaced-kind", std::to_string(static_cast<int>(replaced.first_place.kind)));
    line("replaced-row", std::to_string(replaced.first_place.row));
    line("replaced-name", ToUtf8(replaced.first_place.name));
  }
  return out.str();
}

// Reads a sidecar in one pass. The first line must be the format line; each later line is
// dispatched on its key, and an unknown key is refused rather than skipped. For a key that holds a
// single value, a repeated line overwrites the earlier one.
FragmentSidecar ReadSidecar(const std::string& path) {
  Reader reader(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) reader.Refuse("it is missing or cannot be read");
  std::string text;
  std::getline(in, text);
  reader.NextLine();
  if (text != kFormat)
    reader.Refuse("it is no sidecar of a fragment (its first line is not '" + std::string(kFormat) +
                  "')");
  FragmentSidecar sidecar;
  ExportOptions& shape = sidecar.shape;
  bool has_name = false;
  bool has_prefix = false;
  const auto flag = [&reader](const std::string& value) {
    if (value != "true" && value != "false")
      reader.Refuse("'" + value + "' is neither true nor false");
    return value == "true";
  };
  while (std::getline(in, text)) {
    reader.NextLine();
    // Only the first '=' separates, so "attribute-value=a=b" gives the value "a=b".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) reader.Refuse("a line without '='");
    const std::string key = text.substr(0, equals);
    const std::string value = reader.Unescaped(text.substr(equals + 1));
    if (key == "start-tag") {
      shape.start_tag = value;
    } else if (key == "row-tag") {
      shape.row_tag = value;
    } else if (key == "cdata") {
      shape.cdata = value == "true";
    } else if (key == "attribute-name") {
      shape.attributes.emplace_back(value, "");
      // Lets exactly one attribute-value follow. Without a pending name, that key fails its
      // condition and ends up refused as unknown, which also keeps back() from being called on an
      // empty list. The namespace lines pair up the same way through has_prefix.
      has_name = true;
    } else if (key == "attribute-value" && has_name) {
      shape.attributes.back().second = value;
      has_name = false;
    } else if (key == "markup") {
      shape.markup.well_formed = value == "on";
    } else if (key == "null") {
      shape.markup.null_markup = value == "nil"    ? NullMarkup::kNil
                                 : value == "omit" ? NullMarkup::kOmit
                                                   : NullMarkup::kEmptyElement;
    } else if (key == "invalid-chars") {
      shape.markup.invalid_characters =
          value == "error" ? InvalidCharacterMarkup::kError : InvalidCharacterMarkup::kReplace;
    } else if (key == "values") {
      shape.values = value == "xsd" ? ValueForm::kXsd : ValueForm::kClassic;
    } else if (key == "code-page") {
      shape.code_page = reader.NumberOf<std::uint32_t>(value);
    } else if (key == "shape-attribute") {
      shape.shape.attributes.push_back(value);
    } else if (key == "paths") {
      shape.shape.paths = flag(value);
    } else if (key == "group-tag") {
      shape.shape.groups.push_back({value, {}});
    } else if (key == "group-key" && !shape.shape.groups.empty()) {
      // A key belongs to the group opened last, so the order of the lines carries the nesting.
      shape.shape.groups.back().keys.push_back(value);
    } else if (key == "skip-null-rows") {
      shape.shape.skip_null_rows = flag(value);
    } else if (key == "namespace-prefix") {
      shape.namespaces.emplace_back(value, "");
      has_prefix = true;
    } else if (key == "namespace-uri" && has_prefix) {
      shape.namespaces.back().second = value;
      has_prefix = false;
    } else if (key == "prefix") {
      shape.prefix = value;
    } else if (key == "schema-location") {
      shape.schema_location = value;
    } else if (key == "xml-column") {
      shape.xml_columns.push_back(value);
    } else if (key == "xml-types") {
      shape.xml_types = flag(value);
    } else if (key == "invalid-xml") {
      shape.invalid_xml = value == "escape" ? InvalidXmlMarkup::kEscape : InvalidXmlMarkup::kError;
    } else if (key == "newline") {
      shape.layout.newline = value == "lf" ? Newline::kLf : Newline::kCrLf;
    } else if (key == "indent") {
      shape.layout.indent = reader.NumberOf<std::int32_t>(value);
    } else if (key == "encoding") {
      shape.encoding = value;
    } else if (key == "xml-fields") {
      for (const char c : value) sidecar.xml_fields.push_back(c == '1');
    } else if (key == "split") {
      sidecar.split = value;
    } else if (key == "part") {
      sidecar.part = reader.NumberOf<std::int32_t>(value);
    } else if (key == "partitions") {
      sidecar.partitions = reader.NumberOf<std::int32_t>(value);
    } else if (key == "field") {
      // Splits at the first space only: "8 unit price" is type 8 and the column "unit price".
      const std::size_t space = value.find(' ');
      if (space == std::string::npos) reader.Refuse("a field without a type and a name");
      SchemaField field;
      field.name = FromUtf8(value.substr(space + 1));
      field.data_type = reader.NumberOf<std::int32_t>(value.substr(0, space));
      sidecar.fields.push_back(std::move(field));
    } else if (key == "record") {
      sidecar.outcome.records.push_back(RecordOf(value, reader));
    } else if (key == "rows") {
      sidecar.outcome.rows = reader.NumberOf<std::int64_t>(value);
    } else if (key == "bytes") {
      sidecar.outcome.bytes = reader.NumberOf<std::uint64_t>(value);
    } else if (key == "replaced") {
      sidecar.outcome.replaced.count = reader.NumberOf<std::int64_t>(value);
    } else if (key == "replaced-character") {
      sidecar.outcome.replaced.first_character = reader.NumberOf<std::uint32_t>(value);
    } else if (key == "replaced-kind") {
      sidecar.outcome.replaced.first_place.kind =
          static_cast<MarkupPlace::Kind>(reader.NumberOf<int>(value));
    } else if (key == "replaced-row") {
      sidecar.outcome.replaced.first_place.row = reader.NumberOf<std::int64_t>(value);
    } else if (key == "replaced-name") {
      sidecar.outcome.replaced.first_place.name = FromUtf8(value);
    } else {
      reader.Refuse("an unknown key '" + key + "'");
    }
  }
  return sidecar;
}

// Returns a phrase for the first difference found, or an empty string when the shapes agree. The
// order of the tests decides what is reported: sidecars that differ in row tag and encoding give
// "row tag". The split, part, partitions and outcome are not compared.
std::string ShapeDifference(const FragmentSidecar& a, const FragmentSidecar& b) {
  const ExportOptions& x = a.shape;
  const ExportOptions& y = b.shape;
  if (x.start_tag != y.start_tag) return "start tag";
  if (x.row_tag != y.row_tag) return "row tag";
  if (x.cdata != y.cdata) return "CDATA";
  if (x.attributes != y.attributes) return "attributes";
  if (x.markup.well_formed != y.markup.well_formed) return "markup mode";
  if (x.markup.null_markup != y.markup.null_markup) return "NULL form";
  if (x.markup.invalid_characters != y.markup.invalid_characters) return "invalid-character mode";
  if (x.values != y.values) return "value form";
  if (x.code_page != y.code_page) return "code page";
  if (x.shape != y.shape) return "shape options (--attributes, --paths, --group, --skip-null-rows)";
  if (x.namespaces != y.namespaces || x.prefix != y.prefix) return "namespaces";
  if (x.schema_location != y.schema_location) return "schema location";
  // The field positions are compared as well as the options, because with xml_types the source's
  // own column types can decide which fields are XML.
  if (x.xml_columns != y.xml_columns || x.xml_types != y.xml_types ||
      x.invalid_xml != y.invalid_xml || a.xml_fields != b.xml_fields) {
    return "embedded XML columns";
  }
  if (x.layout != y.layout) return "layout (--newline, --indent)";
  if (x.encoding != y.encoding) return "encoding";
  // Equal sizes must be established first, since the loop indexes b by a's positions. Columns must
  // also match in order.
  if (a.fields.size() != b.fields.size()) return "columns";
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    if (a.fields[i].name != b.fields[i].name || a.fields[i].data_type != b.fields[i].data_type) {
      return "columns";
    }
  }
  return "";
}

}  // namespace vornet
