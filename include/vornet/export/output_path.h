// Where an --output name leads, worked out before anything is written, so that
// a name that cannot be written is refused before the query runs. Symbolic
// links are followed to the file they name; the names of inherited
// descriptors (/dev/stdout, /dev/fd/N) and devices and FIFOs are written to as
// they are, as streams; everything else is a regular file that is replaced
// whole.
#ifndef VORNET_EXPORT_OUTPUT_PATH_H_
#define VORNET_EXPORT_OUTPUT_PATH_H_

#include <sys/stat.h>

#include <optional>
#include <string>

#include "vornet/vornet_export.h"

namespace vornet {

struct OutputPlace {
  enum class Kind {
    kDescriptor,  // an inherited descriptor: standard output, /dev/stdout, /dev/fd/N
    kStream,      // a character device or a FIFO, opened for writing as it is
    kFile,        // a regular file, new or replaced, written under a temporary name
  };
  Kind kind = Kind::kDescriptor;
  std::string given;    // the name as given, for messages; "" for standard output
  std::string path;     // kStream, kFile: the name written, links followed
  int descriptor = 1;   // kDescriptor
  bool exists = false;  // kFile: whether a file is replaced; existing describes it
  struct stat existing {};
};

// Standard output, as without --output or with "-".
VORNET_API OutputPlace StandardOutputPlace();

// An open descriptor, shown as "/dev/fd/N" (standard output as itself).
// Raises as ResolveOutput does for a descriptor that is closed or open for
// reading only.
VORNET_API OutputPlace DescriptorOutputPlace(int descriptor);

// Resolves an --output name. Raises ExportError 30040 (the builder's "Invalid
// file name") with a message that names the file or folder at fault: a
// folder, a missing folder, a closed descriptor, a file that cannot be
// written, a name too long for the file system, a block device or socket.
VORNET_API OutputPlace ResolveOutput(const std::string& given);

// The output as error lines name it: 'given' in quotes, or "standard output".
VORNET_API std::string ShownOutput(const std::string& given);

// Whether two places write the same file: the same existing file by any
// name (a link, a hard link, "./x.xml"), or the same new name once the
// folders' links are resolved. Streams and descriptors are never the same
// file: each takes what is written to it.
VORNET_API bool SameFile(const OutputPlace& first, const OutputPlace& second);

// The name of an existing file with every link resolved (realpath).
VORNET_API std::optional<std::string> RealPath(const std::string& path);

// The name of a file that need not exist, with its folder's links
// resolved; nullopt when the folder cannot be resolved.
VORNET_API std::optional<std::string> CanonicalName(const std::string& path);

// The folder that holds path ("." for a bare name).
VORNET_API std::string FolderOf(const std::string& path);

// The file system's longest name in folder (NAME_MAX where it cannot say).
VORNET_API std::size_t LongestName(const std::string& folder);

}  // namespace vornet

#endif  // VORNET_EXPORT_OUTPUT_PATH_H_
