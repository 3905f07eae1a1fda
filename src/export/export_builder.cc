/*
 * Applies an export's shape, form and code page to one builder, then runs the bound recordset
 * through it, either flat or by a row plan.
 */
#include "export/export_builder.h"

#include "exporter/shaped_rows.h"

namespace vornet {

ExportBuilder::ExportBuilder(const ExportShape& shape, const DocumentForm& form,
                             std::uint32_t code_page, bool record)
    : shape_(shape) {
  builder_.Markup(shape.markup);
  builder_.SetValueForm(shape.values);
  builder_.RecordColumns(record);
  builder_.SetOutputCodePage(code_page);
  builder_.SetWideRowCounter(true);
  builder_.CData(shape.cdata);
  builder_.SetNamespaces(form.namespaces);
  builder_.SetXmlFields(form.xml_fields, form.invalid_xml);
  if (!form.encoding.empty()) {
    // The charset is opened first, because the encoding declared is the name it reports, not
    // form.encoding itself.
    charset_.emplace(form.encoding);
    builder_.SetDeclaredEncoding(charset_->Name());
  }
  for (const auto& [name, value] : shape.attributes) builder_.AddAttribute(name, value);
}

void ExportBuilder::WriteRecordset() {
  // With a plan, row_tag and number_rows are not passed on.
  if (shape_.rows != nullptr) {
    ShapedRows(builder_, *shape_.rows).AddRecordset(shape_.start_tag);
  } else {
    builder_.AddRecordset(shape_.start_tag, shape_.row_tag, shape_.number_rows);
  }
}

}  // namespace vornet
