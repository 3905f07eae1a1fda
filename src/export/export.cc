#include "vornet/export/export.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "export/database_file.h"
#include "vornet/export/export_error.h"
#include "export/export_run.h"
#include "vornet/export/iconv_charset.h"
#include "vornet/export/output_path.h"
#include "export/parallel_export.h"
#include "export/streaming_export.h"
#include "vornet/exporter/markup_charset.h"
#include "vornet/exporter/xml_errs.h"
#include "vornet/exporter/xml_schema.h"
#include "runtime/ascii_case.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {

DocumentNamespaces NamespacesOf(const ExportOptions& options) {
  DocumentNamespaces namespaces;
  for (const auto& [prefix, uri] : options.namespaces) {
    namespaces.declarations.push_back({FromUtf8(prefix), FromUtf8(uri)});
  }
  namespaces.prefix = FromUtf8(options.prefix);
  namespaces.schema_location = FromUtf8(options.schema_location);
  return namespaces;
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

RowPlan PlanOf(const ExportOptions& options, RecordsetSource& recordset) {
  RowShape shape;
  for (const std::string& name : options.shape.attributes) {
    shape.attributes.push_back(FromUtf8(name));
  }
  shape.paths = options.shape.paths;
  for (const ShapeOptions::Group& group : options.shape.groups) {
    GroupLevel level{FromUtf8(group.tag), {}};
    for (const std::string& key : group.keys) level.keys.push_back(FromUtf8(key));
    shape.groups.push_back(std::move(level));
  }
  shape.skip_null_rows = options.shape.skip_null_rows;
  try {
    return PlanRows(shape, FromUtf8(options.row_tag), recordset,
                    MarkupCharsetFor(options.code_page));
  } catch (const ShapeError& error) {
    throw UsageError(error.what());
  }
}

DocumentForm FormOf(const ExportOptions& options) {
  DocumentForm form;
  form.namespaces = NamespacesOf(options);
  form.invalid_xml = options.invalid_xml;
  form.layout = options.layout;
  form.encoding = options.encoding;
  return form;
}

std::vector<bool> XmlFieldsOf(RecordsetSource& recordset, const ExportOptions& options) {
  if (!options.markup.well_formed) return {};
  const std::int32_t count = recordset.FieldCount();
  std::vector<bool> fields(static_cast<std::size_t>(count), false);
  bool any = false;
  std::vector<bool> found(options.xml_columns.size(), false);
  for (std::int32_t i = 0; i < count; ++i) {
    bool xml = options.xml_types && recordset.FieldHoldsXml(i);
    const std::string name = ToUtf8(recordset.FieldName(i));
    for (std::size_t j = 0; j < options.xml_columns.size(); ++j) {
      if (options.xml_columns[j] != name) continue;
      xml = true;
      found[j] = true;
    }
    fields[static_cast<std::size_t>(i)] = xml;
    any |= xml;
  }
  for (std::size_t j = 0; j < found.size(); ++j) {
    if (!found[j]) {
      throw UsageError("--xml-columns: the result has no column '" + options.xml_columns[j] + "'");
    }
  }
  return any ? fields : std::vector<bool>();
}

namespace {

// An attribute holds text, so a column named for its markup cannot be one.
// A column that the source types as XML is written as an attribute's text.
void CheckXmlColumnsAreElements(const RowPlan& plan, const ExportOptions& options) {
  for (const PlannedElement& element : plan.elements) {
    for (const PlannedValue& attribute : element.attributes) {
      const std::string name = ToUtf8(plan.field_names[static_cast<std::size_t>(attribute.field)]);
      for (const std::string& column : options.xml_columns) {
        if (column != name) continue;
        throw UsageError("--xml-columns names column '" + name +
                         "', which the shape makes an attribute; an attribute holds text, not "
                         "markup");
      }
    }
  }
}

}  // namespace

// The schema of the document the export wrote, from what each field held;
// without out, only the check that the shape has a schema, which is a usage
// error found before the export runs.
void WriteSchema(const ExportShape& shape, const DocumentForm& form, std::uint32_t code_page,
                 std::vector<SchemaField> fields, const std::vector<ColumnRecord>& records,
                 ByteSink* out) {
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
  schema.rows = shape.rows;
  schema.target_namespace = form.namespaces.ElementNamespace();
  for (std::size_t i = 0; i < schema.fields.size() && i < form.xml_fields.size(); ++i) {
    schema.fields[i].xml = form.xml_fields[i];
  }
  std::optional<IconvCharset> charset;
  if (!form.encoding.empty()) {
    charset.emplace(form.encoding);
    schema.name_charset = &*charset;
  }
  std::string text;
  try {
    text = ToUtf8(XmlSchemaText(schema));
  } catch (const ShapeError& error) {
    throw UsageError(error.what());
  }
  if (out != nullptr) out->Write(text.data(), text.size());
}

namespace {

[[noreturn]] void Refuse(const std::string& why) { throw UsageError(why); }

// The namespaces, embedded XML, layout and charset: each shapes the
// well-formed output only, and each has its own rules.
void CheckDocumentForm(const ExportOptions& options) {
  const ExportOptions defaults;
  if (!options.markup.well_formed) {
    const char* given = !options.namespaces.empty()                         ? "--namespace"
                        : !options.prefix.empty()                           ? "--prefix"
                        : !options.schema_location.empty()                  ? "--schema-location"
                        : !options.xml_columns.empty()                      ? "--xml-columns"
                        : options.invalid_xml != defaults.invalid_xml       ? "--invalid-xml"
                        : options.layout.newline != defaults.layout.newline ? "--newline"
                        : options.layout.indent != 0                        ? "--indent"
                        : !options.encoding.empty()                         ? "--encoding"
                                                                            : nullptr;
    if (given != nullptr) {
      Refuse(std::string(given) + " shapes the well-formed output and cannot go with --raw");
    }
    return;
  }
  const std::string problem = NamespaceProblem(NamespacesOf(options));
  if (!problem.empty()) Refuse(problem);
  for (const auto& attribute : options.attributes) {
    if (DeclaresNamespace(FromUtf8(attribute.first))) {
      Refuse("--attribute " + attribute.first +
             ": namespaces are declared with --namespace URI or --namespace PREFIX=URI");
    }
  }
  for (const std::string& column : options.xml_columns) {
    if (column.empty()) Refuse("--xml-columns: an empty column name");
  }
  if (options.layout.indent < 0 || options.layout.indent > DocumentLayout::kMaxIndent) {
    Refuse("--indent: the spaces per level are 0 to " + std::to_string(DocumentLayout::kMaxIndent));
  }
  if (!options.encoding.empty()) {
    if (options.code_page != 65001) Refuse("--encoding is given twice: a charset and a code page");
    // Opening the charset is the test that iconv knows it and that it
    // writes ASCII as ASCII; it raises the refusal itself.
    IconvCharset charset(options.encoding);
  }
}

// Raises the exception being handled again; a thread the system would not
// give (std::system_error) as XmlError 57, category kIo.
[[noreturn]] void RaiseAsXmlError() {
  try {
    throw;
  } catch (const std::system_error& error) {
    throw ExportError(kDeviceIoError, std::string("the export could not run: ") + error.what(),
                      ErrorCategory::kIo);
  }
}

// Opens the recordset under the cancellation's watch and streams its
// document to out and its schema to schema_out, when given.
ExportResult Stream(const std::function<std::shared_ptr<RecordsetSource>()>& make_recordset,
                    ByteSink& out, ByteSink* schema_out, const ExportOptions& options,
                    Cancellation* cancellation) {
  const std::shared_ptr<RecordsetSource> recordset = make_recordset();
  std::optional<Cancellation::Watch> watch;
  if (cancellation != nullptr) watch.emplace(*cancellation, recordset);
  const auto on_row = [cancellation, &options](std::int64_t rows) {
    if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
    if (options.on_row) options.on_row(rows);
  };
  ExportResult result;
  try {
    // Opened here rather than by the builder, which would turn the source's
    // own error into ERR_NOT_OPEN.
    if (recordset->State() == adStateClosed) recordset->Open();
    if (options.on_open) options.on_open(*recordset);
    // The fields are read before the export, while the recordset has its
    // first row; their record comes from the export itself.
    std::vector<SchemaField> fields;
    if (schema_out != nullptr) fields = SchemaFieldsOf(*recordset, {});
    std::vector<ColumnRecord> records;
    ExportShape shape = ShapeOf(options);
    DocumentForm form = FormOf(options);
    form.xml_fields = XmlFieldsOf(*recordset, options);
    std::optional<RowPlan> plan;
    if (!options.shape.Flat()) {
      shape.rows = &plan.emplace(PlanOf(options, *recordset));
      CheckXmlColumnsAreElements(*plan, options);
      if (schema_out != nullptr) WriteSchema(shape, form, options.code_page, fields, {}, nullptr);
    }
    std::vector<ColumnRecord>* recorded = schema_out != nullptr ? &records : nullptr;
    if (const unsigned jobs = options.jobs == 0 ? DefaultJobs() : options.jobs; jobs > 1) {
      result.rows = ParallelStreamExport(recordset, shape, form, out, options.code_page, jobs,
                                         cancellation, on_row, &result.replaced, recorded,
                                         &result.bytes);
    } else {
      result.rows = StreamExport(recordset, shape, out, options.code_page, on_row,
                                 &result.replaced, recorded, &result.bytes, &form);
    }
    if (schema_out != nullptr) {
      WriteSchema(shape, form, options.code_page, std::move(fields), records, schema_out);
    }
    if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
  } catch (const XmlError&) {
    // A source stopped by the cancel fails in its own way (SQLite's 9
    // "interrupted", PostgreSQL's 57014, MariaDB's 1317), or not at all
    // between rows, whichever the race gives: the caller hears of the cancel
    // as one error.
    if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
    throw;
  }
  return result;
}

}  // namespace

void CheckExportOptions(const ExportOptions& options) {
  const MarkupSettings defaults{.well_formed = true};
  if (options.code_page != 65001 && options.code_page != 1252) {
    Refuse("the code page is 65001 (UTF-8) or 1252 (windows-1252)");
  }
  if (options.markup.well_formed) {
    if (options.start_tag.empty()) {
      Refuse(
          "an empty start tag leaves the rows without a root element, which is no XML "
          "document; give a start tag, or turn markup off");
    }
  } else {
    if (options.values == ValueForm::kXsd) {
      Refuse("--raw writes the library's own value forms and cannot go with --values xsd");
    }
    if (options.markup.null_markup != defaults.null_markup) {
      Refuse("--null shapes the well-formed output and cannot go with --raw");
    }
    if (options.markup.invalid_characters != defaults.invalid_characters) {
      Refuse("--invalid-chars shapes the well-formed output and cannot go with --raw");
    }
  }
  if (!options.shape.Flat()) {
    if (!options.markup.well_formed) {
      Refuse(
          "the shape options (--attributes, --paths, --group, --skip-null-rows) write "
          "markup, which is off (--raw)");
    }
    if (options.number_rows) {
      Refuse(
          "--number-rows does not go with the shape options (--attributes, --paths, "
          "--group, --skip-null-rows)");
    }
  }
  CheckDocumentForm(options);
  if (options.jobs > kMaxJobs) {
    Refuse("the threads that make the rows into text are 1 to " + std::to_string(kMaxJobs) +
           ", or 0 for as many as pay on this machine");
  }
  if (options.schema.has_value()) {
    if (!options.markup.well_formed || options.values != ValueForm::kXsd || options.number_rows) {
      Refuse("a schema describes markup on, the xsd value forms and rows that are not numbered");
    }
    if (options.schema->empty()) Refuse("the schema's file name is empty");
  }
}

NamedCharset CharsetNamed(std::string_view name) {
  if (name.empty()) Refuse("--encoding needs a charset name");
  std::string lower(name);
  for (char& c : lower) c = AsciiLower(c);
  if (lower == "utf-8" || lower == "utf8") return {};
  if (lower == "windows-1252" || lower == "cp1252") return {1252, {}};
  return {65001, std::string(name)};
}

ExportResult RunExport(const std::function<std::shared_ptr<RecordsetSource>()>& make_recordset,
                       const std::string* database_file, Destination& destination,
                       const ExportOptions& options, Cancellation* cancellation) {
  return RunExportBody(
      database_file, destination, options, cancellation,
      [&make_recordset, &options, cancellation](ByteSink& out, ByteSink* schema_out) {
        return Stream(make_recordset, out, schema_out, options, cancellation);
      });
}

ExportResult RunExportBody(const std::string* database_file, Destination& destination,
                           const ExportOptions& options, Cancellation* cancellation,
                           const ExportBody& body) {
  CheckExportOptions(options);
  if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
  // Everything about the files is checked before anything runs: it costs
  // nothing, while opening runs the query up to its first row.
  const OutputPlace* place = destination.Place();
  std::optional<FileDestination> schema;
  if (options.schema.has_value()) {
    schema.emplace(*options.schema);
    // The later rename would put the schema where the document was.
    if (place != nullptr && SameFile(*place, *schema->Place())) {
      throw ExportError(ERR_FILENAME_INVALID,
                        "cannot write " + ShownOutput(*options.schema) +
                            ": it is the --output file too; give --schema another name",
                        ErrorCategory::kUsage);
    }
  }
  if (database_file != nullptr) {
    const DatabaseFile database = InspectDatabaseFile(*database_file);
    if (place != nullptr) RefuseOutputOverDatabase(*place, database);
    if (schema.has_value()) RefuseOutputOverDatabase(*schema->Place(), database);
  }
  ByteSink& out = destination.Open(CompressionSettings(
      options.compression.value_or(destination.DefaultCompression()), options.compress_threads));
  try {
    // The schema goes beside the document the same way: written under a
    // temporary name, in place only once the export has succeeded.
    ByteSink* schema_out = schema.has_value() ? &schema->Open(Compression::kNone) : nullptr;
    ExportResult result = body(out, schema_out);
    destination.Finish();
    if (schema.has_value()) schema->Finish();
    return result;
  } catch (...) {
    destination.Abandon();
    if (schema.has_value()) schema->Abandon();
    RaiseAsXmlError();
  }
}

ExportResult Export(const std::shared_ptr<RecordsetSource>& recordset, Destination& destination,
                    const ExportOptions& options, Cancellation* cancellation) {
  if (recordset == nullptr) throw UsageError("no recordset to export");
  return RunExport([&recordset] { return recordset; }, nullptr, destination, options, cancellation);
}

}  // namespace vornet
