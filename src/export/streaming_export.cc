/*
 * Connects a builder, set up from the shape, to a stream that encodes its text into out, and lets
 * one WriteRecordset call drive the whole export.
 */
#include "export/streaming_export.h"

#include "vornet/export/document_stream.h"
#include "export/export_builder.h"

namespace vornet {

std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                          const ExportShape& shape, ByteSink& out, std::uint32_t code_page,
                          const std::function<void(std::int64_t rows)>& on_row,
                          InvalidCharacterReport* replaced, std::vector<ColumnRecord>* records,
                          std::uint64_t* bytes, const DocumentForm* form) {
  static const DocumentForm kFlat;
  const DocumentForm& shown = form != nullptr ? *form : kFlat;
  ExportBuilder export_builder(shape, shown, code_page, records != nullptr);
  clsVornet& builder = export_builder.builder();
  builder.CurrentRecordset(recordset);
  std::int64_t rows = 0;
  builder.SetRowCallback([&rows, &on_row](std::int64_t written) {
    // The callback receives the running total, so it is assigned and not added; rows stays 0 when
    // no row is written.
    rows = written;
    if (on_row) on_row(written);
  });

  // out's work (the system's writes, compression) runs on a thread of its
  // own beside the builder and the encoder; joined on every path.
  DocumentStream stream(builder, out, code_page, shown.layout, export_builder.charset());
  export_builder.WriteRecordset();
  // Comes before the outputs are read, so that bytes() is asked once the whole document has been
  // passed on. An exception up to here leaves replaced, records and bytes untouched.
  stream.Finish();
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
  if (records != nullptr) *records = builder.ColumnRecords();
  if (bytes != nullptr) *bytes = stream.bytes();
  return rows;
}

}  // namespace vornet
