// ExportBuilder is the builder of an export set up once for its shape, form
// and code page, and the run of its rows, so that every export that writes
// rows (the whole export, its frame, each batch of a parallel export) writes
// them through the same builder calls.
#ifndef VORNET_EXPORT_EXPORT_BUILDER_H_
#define VORNET_EXPORT_EXPORT_BUILDER_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "vornet/export/iconv_charset.h"
#include "export/streaming_export.h"
#include "vornet/exporter/clsVornet.h"

namespace vornet {

class ExportBuilder {
 public:
  // shape and form must outlive the builder; record keeps the column
  // records. Raises UsageError for a form's charset that iconv cannot write.
  ExportBuilder(const ExportShape& shape, const DocumentForm& form, std::uint32_t code_page,
                bool record);

  clsVornet& builder() { return builder_; }
  // The form's charset; none for the code page.
  IconvCharset* charset() { return charset_.has_value() ? &*charset_ : nullptr; }

  // Writes the bound recordset's rows as the shape says (AddRecordset, or
  // the shaped rows); raises what they raise.
  void WriteRecordset();

 private:
  const ExportShape& shape_;
  clsVornet builder_;
  std::optional<IconvCharset> charset_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_EXPORT_BUILDER_H_
