#include "export/streaming_export.h"

#include <optional>

#include "export/document_stream.h"
#include "export/iconv_charset.h"
#include "exporter/shaped_rows.h"

namespace vornet {

std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                          const ExportShape& shape, ByteSink& out, std::uint32_t code_page,
                          const std::function<void(std::int64_t rows)>& on_row,
                          InvalidCharacterReport* replaced, std::vector<ColumnRecord>* records,
                          std::uint64_t* bytes, const DocumentForm* form) {
  static const DocumentForm kFlat;
  const DocumentForm& shown = form != nullptr ? *form : kFlat;
  clsVornet builder;
  builder.Markup(shape.markup);
  builder.SetValueForm(shape.values);
  builder.RecordColumns(records != nullptr);
  builder.SetOutputCodePage(code_page);
  builder.SetWideRowCounter(true);
  builder.CData(shape.cdata);
  builder.SetNamespaces(shown.namespaces);
  builder.SetXmlFields(shown.xml_fields, shown.invalid_xml);
  std::optional<IconvCharset> charset;
  if (!shown.encoding.empty()) {
    charset.emplace(shown.encoding);
    builder.SetDeclaredEncoding(charset->Name());
  }
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  builder.CurrentRecordset(recordset);
  std::int64_t rows = 0;
  builder.SetRowCallback([&rows, &on_row](std::int64_t written) {
    rows = written;
    if (on_row) on_row(written);
  });

  // out's work (the system's writes, compression) runs on a thread of its
  // own beside the builder and the encoder; joined on every path.
  DocumentStream stream(builder, out, code_page, shown.layout,
                        charset.has_value() ? &*charset : nullptr);
  if (shape.rows != nullptr) {
    ShapedRows(builder, *shape.rows).AddRecordset(shape.start_tag);
  } else {
    builder.AddRecordset(shape.start_tag, shape.row_tag, shape.number_rows);
  }
  stream.Finish();
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
  if (records != nullptr) *records = builder.ColumnRecords();
  if (bytes != nullptr) *bytes = stream.bytes();
  return rows;
}

}  // namespace vornet
