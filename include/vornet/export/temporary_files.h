// How a file destination creates the temporary file it writes before the
// rename, and tells that the name is gone or renamed. A program that removes
// pending temporary files from a signal handler installs its own pair, which
// records each name where the handler can read it; the default creates the
// file with mkostemp and records nothing. Signal handling is the program's
// business: the library only offers the hook.
#ifndef VORNET_EXPORT_TEMPORARY_FILES_H_
#define VORNET_EXPORT_TEMPORARY_FILES_H_

#include <string>

#include "vornet/vornet_export.h"

namespace vornet {

struct TemporaryFileHooks {
  // Creates a file from a mkostemp template (its XXXXXX replaced in place);
  // returns the descriptor, or -1 with errno set.
  int (*create)(std::string& path_template) = nullptr;
  // The file of that name is gone or renamed.
  void (*forget)(const std::string& path) = nullptr;
};

// Installs hooks for every later temporary file; a null member restores
// that member's default. Call it before exports start, not while one runs.
VORNET_API void SetTemporaryFileHooks(const TemporaryFileHooks& hooks);

// The calls a file destination makes, through the hooks installed.
VORNET_API int CreateTemporaryFile(std::string& path_template);
VORNET_API void ForgetTemporaryFile(const std::string& path);

}  // namespace vornet

#endif  // VORNET_EXPORT_TEMPORARY_FILES_H_
