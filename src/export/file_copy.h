// Copies the bytes of an open file into a byte sink in pieces of bounded
// size, so that a document made of parts held in files (the ranges of a
// partitioned export, fragments) streams whatever their size.
#ifndef VORNET_EXPORT_FILE_COPY_H_
#define VORNET_EXPORT_FILE_COPY_H_

#include <cstdint>
#include <string>

#include "vornet/export/cancellation.h"
#include "vornet/runtime/sink.h"

namespace vornet {

// Writes bytes [0, size) of descriptor to out, read with pread, checking
// cancellation between pieces. Raises ExportError 57 (kIo) naming what for
// a read that fails or a file shorter than size, CancelledError, and what
// out raises.
void CopyFileBytes(int descriptor, std::uint64_t size, const std::string& what, ByteSink& out,
                   const Cancellation* cancellation);

}  // namespace vornet

#endif  // VORNET_EXPORT_FILE_COPY_H_
