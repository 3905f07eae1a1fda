// The export API in one header: Session (a SOURCE text), Export (any
// recordset), ExportOptions and ExportResult, the destinations, Cancellation,
// DocumentStream for a builder of the program's own, and the two seams
// (FileWriter, TemporaryFileHooks). What these headers declare is the stable
// API of the vornet::export library; its other headers are its parts.
#ifndef VORNET_EXPORT_EXPORT_API_H_
#define VORNET_EXPORT_EXPORT_API_H_

#include "export/cancellation.h"
#include "export/compression.h"
#include "export/destination.h"
#include "export/document_stream.h"
#include "export/export.h"
#include "export/export_error.h"
#include "export/file_writer.h"
#include "export/session.h"
#include "export/temporary_files.h"

#endif  // VORNET_EXPORT_EXPORT_API_H_
