// The public interface of the Vornet library: the document builder clsVornet,
// the recordset interface it reads from, the Value type and the runtime
// services it stands on. Programs include this header and rely on nothing
// else.
#ifndef VORNET_VORNET_H_
#define VORNET_VORNET_H_

#include "vornet/exporter/clsVornet.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/value_form.h"
#include "vornet/exporter/xml_errs.h"
#include "vornet/exporter/xml_names.h"
#include "vornet/exporter/xml_schema.h"
#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/fault_injecting_recordset.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/recordset/object.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/recordset_wrapper.h"
#include "vornet/recordset/value.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/boolean.h"
#include "vornet/runtime/code_page.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/encoding_sink.h"
#include "vornet/runtime/file_output.h"
#include "vornet/runtime/runtime_errors.h"
#include "vornet/runtime/sink.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_argument.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/runtime/xsd_conversion.h"
#include "vornet/vornet_version.h"

#endif  // VORNET_VORNET_H_
