// The public interface of the Vornet library: the document builder clsVornet,
// the recordset interface it reads from, the Value type and the runtime
// services it stands on. Programs include this header and rely on nothing
// else.
#ifndef VORNET_VORNET_H_
#define VORNET_VORNET_H_

#include "exporter/clsVornet.h"
#include "exporter/markup_settings.h"
#include "exporter/value_form.h"
#include "exporter/xml_errs.h"
#include "exporter/xml_names.h"
#include "exporter/xml_schema.h"
#include "recordset/cursor_source.h"
#include "recordset/data_type.h"
#include "recordset/fault_injecting_recordset.h"
#include "recordset/memory_recordset.h"
#include "recordset/object.h"
#include "recordset/recordset_errors.h"
#include "recordset/recordset_source.h"
#include "recordset/recordset_wrapper.h"
#include "recordset/value.h"
#include "recordset/value_visitor.h"
#include "runtime/boolean.h"
#include "runtime/code_page.h"
#include "runtime/conversion.h"
#include "runtime/decimal.h"
#include "runtime/encoding_sink.h"
#include "runtime/file_output.h"
#include "runtime/runtime_errors.h"
#include "runtime/sink.h"
#include "runtime/text.h"
#include "runtime/text_argument.h"
#include "runtime/text_buffer.h"
#include "runtime/xml_error.h"
#include "runtime/xsd_conversion.h"
#include "vornet_version.h"

#endif  // VORNET_VORNET_H_
