// How an export's output is compressed.
#ifndef VORNET_EXPORT_COMPRESSION_H_
#define VORNET_EXPORT_COMPRESSION_H_

namespace vornet {

enum class Compression { kNone, kGzip };

}  // namespace vornet

#endif  // VORNET_EXPORT_COMPRESSION_H_
