/*
 * Runs one export: a builder's text goes through an encoder and a background writer into the
 * caller's sink. The settings, attributes, recordset and callback are given to the builder first,
 * because the single AddRecordset call then produces the document.
 */
#include "streaming_export.h"

#include "background_writer.h"

namespace vornet::tool {

std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                          const ExportShape& shape, ByteSink& out, std::uint32_t code_page,
                          ProgressLine& progress, InvalidCharacterReport* replaced,
                          std::vector<ColumnRecord>* records) {
  clsVornet builder;
  builder.Markup(shape.markup);
  builder.SetValueForm(shape.values);
  builder.RecordColumns(records != nullptr);
  builder.SetOutputCodePage(code_page);
  builder.SetWideRowCounter(true);
  builder.CData(shape.cdata);
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  builder.CurrentRecordset(recordset);
  // Holds the last count the callback reported, and stays 0 if the callback never runs.
  std::int64_t rows = 0;
  builder.SetRowCallback([&rows, &progress](std::int64_t written) {
    rows = written;
    progress.Update(written);
  });

  // out's work (the system's writes, compression) runs on a thread of its
  // own beside the builder and the encoder; joined on every path.
  BackgroundWriter beside(out);
  EncodingSink text(beside, code_page);
  builder.AttachSink(text);
  builder.AddRecordset(shape.start_tag, shape.row_tag, shape.number_rows);
  builder.DetachSink();
  // The order matters: the encoder hands its remaining bytes to the writer, and only then is the
  // writer emptied into out. The other way round, the end of the document could still be waiting
  // in the writer.
  text.Flush();
  beside.Flush();
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
  if (records != nullptr) *records = builder.ColumnRecords();
  return rows;
}

}  // namespace vornet::tool
