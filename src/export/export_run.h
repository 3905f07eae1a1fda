// The one run of an export behind Export and Session::Export: the checks of
// the destinations, the source opened under the cancellation's watch, the
// document streamed, the schema written, everything put in place.
#ifndef VORNET_EXPORT_EXPORT_RUN_H_
#define VORNET_EXPORT_EXPORT_RUN_H_

#include <functional>
#include <memory>
#include <string>

#include "export/export.h"

namespace vornet {

// make_recordset is called once the destinations are open. database_file,
// when given, is a SQLite file that is inspected first and that no
// destination may overwrite. Raises as Export does.
ExportResult RunExport(const std::function<std::shared_ptr<RecordsetSource>()>& make_recordset,
                       const std::string* database_file, Destination& destination,
                       const ExportOptions& options, Cancellation* cancellation);

}  // namespace vornet

#endif  // VORNET_EXPORT_EXPORT_RUN_H_
