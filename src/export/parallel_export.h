// ParallelStreamExport writes the document StreamExport writes, byte for
// byte, with the rows made into text on several threads: the calling thread
// steps the source and captures its rows into batches (row_batch.h); each of
// the formatters runs the export's own builder over one batch at a time
// (BatchRecordset) into a chunk of encoded bytes; one writer thread puts the
// document's frame and the chunks out in order. The column records and the
// replaced characters are merged over the batches as over the parts of a
// document (part_merge.h). A fixed number of batches is in flight, so memory
// does not grow with the result.
#ifndef VORNET_EXPORT_PARALLEL_EXPORT_H_
#define VORNET_EXPORT_PARALLEL_EXPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vornet/export/cancellation.h"
#include "export/streaming_export.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The formatters an export runs when it is not told: as many as pay on a
// machine of this many processors (bench/README.md).
VORNET_API unsigned DefaultJobs();

// StreamExport with formatters threads (2 or more) beside the calling one,
// over an open recordset. Raises what StreamExport raises, at the same row,
// after writing every row before it; CancelledError when cancellation is
// cancelled; 57 (kIo) when the system gives no thread. on_row is called on
// the calling thread, with the rows written so far, as they are written.
VORNET_API std::int64_t ParallelStreamExport(
    const std::shared_ptr<RecordsetSource>& recordset, const ExportShape& shape,
    const DocumentForm& form, ByteSink& out, std::uint32_t code_page, unsigned formatters,
    const Cancellation* cancellation, const std::function<void(std::int64_t rows)>& on_row,
    InvalidCharacterReport* replaced = nullptr, std::vector<ColumnRecord>* records = nullptr,
    std::uint64_t* bytes = nullptr);

// The rows a batch holds at most (0: the default), for tests that cut
// small tables into many batches. A batch also ends once its text is large;
// a shape with groups cuts only where the outermost group changes.
VORNET_API void SetRowsPerBatch(std::size_t rows);

}  // namespace vornet

#endif  // VORNET_EXPORT_PARALLEL_EXPORT_H_
