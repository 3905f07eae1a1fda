// Reading the query that --query-file names: a file, or standard input for
// "-". The text is read whole, up to a fixed size, so that a name such as
// /dev/zero fails at once instead of filling memory.
#ifndef VORNET_TOOLS_VORNET_QUERY_FILE_H_
#define VORNET_TOOLS_VORNET_QUERY_FILE_H_

#include <cstddef>
#include <string>

namespace vornet::tool {

// The largest query file read: 64 MiB.
inline constexpr std::size_t kMaxQueryFileBytes = std::size_t{64} << 20;

// Raises ExportError (category kIo), naming the file, when it cannot be read, is
// larger than kMaxQueryFileBytes or holds a NUL byte (which would end the
// query early, hiding what follows it).
std::string ReadQueryFile(const std::string& path);

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_QUERY_FILE_H_
