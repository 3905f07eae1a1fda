// The one run of an export behind Export, Session::Export and the partitioned
// export: the checks of the destinations, the source opened under the
// cancellation's watch, the document streamed, the schema written,
// everything put in place.
#ifndef VORNET_EXPORT_EXPORT_RUN_H_
#define VORNET_EXPORT_EXPORT_RUN_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vornet/export/export.h"
#include "export/streaming_export.h"
#include "vornet/exporter/xml_schema.h"

namespace vornet {

// make_recordset is called once the destinations are open. database_file,
// when given, is a SQLite file that is inspected first and that no
// destination may overwrite. Raises as Export does.
ExportResult RunExport(const std::function<std::shared_ptr<RecordsetSource>()>& make_recordset,
                       const std::string* database_file, Destination& destination,
                       const ExportOptions& options, Cancellation* cancellation);

// What writes a document into out and, when schema_out is given, its schema.
using ExportBody = std::function<ExportResult(ByteSink& out, ByteSink* schema_out)>;

// RunExport with the document written by body: the options and the places
// checked first, the destinations opened, body run, everything put in place,
// or, when body raises, both destinations abandoned. Raises as Export does.
ExportResult RunExportBody(const std::string* database_file, Destination& destination,
                           const ExportOptions& options, Cancellation* cancellation,
                           const ExportBody& body);

// The builder's terms of the options.
ExportShape ShapeOf(const ExportOptions& options);

// The plan of the rows' shape over the open recordset's fields; what the
// result cannot take is raised as UsageError.
RowPlan PlanOf(const ExportOptions& options, RecordsetSource& recordset);

// The document form of the options, without its embedded XML fields.
DocumentForm FormOf(const ExportOptions& options);

// The fields, by position, whose values are embedded XML: those named, and
// those the source types as XML; empty for none, and with markup off.
// Raises UsageError for a name that no column has, which would otherwise
// be left out without a word.
std::vector<bool> XmlFieldsOf(RecordsetSource& recordset, const ExportOptions& options);

// Writes to out the schema of a document of shape and form, encoded in
// code_page, from its fields and what each held (records: empty when there
// were no rows); without out, only checks that the shape has a schema.
void WriteSchema(const ExportShape& shape, const DocumentForm& form, std::uint32_t code_page,
                 std::vector<SchemaField> fields, const std::vector<ColumnRecord>& records,
                 ByteSink* out);

}  // namespace vornet

#endif  // VORNET_EXPORT_EXPORT_RUN_H_
