// The export API in one header: Session (a SOURCE text), Export (any
// recordset), ExportOptions and ExportResult, the destinations, Cancellation,
// DocumentStream for a builder of the program's own, and the two seams
// (FileWriter, TemporaryFileHooks). What these headers declare is the stable
// API of the vornet::export library; its other headers are its parts.
#ifndef VORNET_EXPORT_EXPORT_API_H_
#define VORNET_EXPORT_EXPORT_API_H_

#include "vornet/export/cancellation.h"
#include "vornet/export/compression.h"
#include "vornet/export/destination.h"
#include "vornet/export/document_stream.h"
#include "vornet/export/export.h"
#include "vornet/export/export_error.h"
#include "vornet/export/file_writer.h"
#include "vornet/export/session.h"
#include "vornet/export/temporary_files.h"

#endif  // VORNET_EXPORT_EXPORT_API_H_
