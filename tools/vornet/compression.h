// How the tool's output is compressed.
#ifndef VORNET_TOOLS_VORNET_COMPRESSION_H_
#define VORNET_TOOLS_VORNET_COMPRESSION_H_

namespace vornet::tool {

enum class Compression { kNone, kGzip };

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_COMPRESSION_H_
