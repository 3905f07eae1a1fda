// StreamExport writes a whole recordset as the document that AddRecordset
// followed by PersistXML writes, byte for byte, by running AddRecordset
// itself with the builder's text streamed through an encoder into a byte
// sink, so that memory stays bounded by bytes whatever the size of the
// result.
#ifndef VORNET_EXPORT_STREAMING_EXPORT_H_
#define VORNET_EXPORT_STREAMING_EXPORT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vornet/export/document_layout.h"
#include "vornet/exporter/row_shape.h"
#include "vornet/vornet.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The arguments of AddRecordset, the CDATA switch and the attributes added
// before the export, in order.
struct ExportShape {
  Text start_tag;
  Text row_tag;
  bool number_rows = false;
  bool cdata = false;
  std::vector<std::pair<Text, Text>> attributes;
  MarkupSettings markup;
  ValueForm values = ValueForm::kClassic;
  // The rows in a shape (markup on only); none: AddRecordset's own rows.
  const RowPlan* rows = nullptr;
};

// What the markup mode adds to the shape: namespaces, embedded XML fields
// by position, the layout, and a charset by name ("" for the code page).
struct DocumentForm {
  DocumentNamespaces namespaces;
  std::vector<bool> xml_fields;
  InvalidXmlMarkup invalid_xml = InvalidXmlMarkup::kError;
  DocumentLayout layout;
  std::string encoding;
};

// Exports every record from the first into out, encoded in code_page (or
// in form's encoding, which raises UsageError when iconv cannot write it), and
// returns how many were written; on_row, when set, is called after each row
// with the count so far (an exception it raises stops the export); bytes,
// when given, receives the number of bytes written; replaced receives the
// builder's InvalidCharacters report, and records its ColumnRecords (what
// each field's elements held, under the xsd value form; without records the
// builder keeps none, which costs less). Rows are counted in 64 bits, so an
// export does not stop at 2,147,483,647 rows, and numbered on past it.
// Raises what the builder raises (ERR_NOT_OPEN for a recordset that cannot
// be opened, 6 "Overflow" for more pending attributes than a start tag can
// take, a recordset's own errors) and what out raises; the bytes handed on
// by then stay written. out is written from a thread of its own
// (BackgroundWriter), so its error stops the export a buffer or two later.
VORNET_API std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                                     const ExportShape& shape, ByteSink& out,
                                     std::uint32_t code_page,
                                     const std::function<void(std::int64_t rows)>& on_row,
                                     InvalidCharacterReport* replaced = nullptr,
                                     std::vector<ColumnRecord>* records = nullptr,
                                     std::uint64_t* bytes = nullptr,
                                     const DocumentForm* form = nullptr);

}  // namespace vornet

#endif  // VORNET_EXPORT_STREAMING_EXPORT_H_
