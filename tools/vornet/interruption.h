// What happens when SIGINT, SIGTERM or SIGHUP stops the tool half way: the
// temporary output file is removed, the query that a server runs for it is
// cancelled (given a few seconds, since the server may not answer), and the
// process then ends by the signal as it would have. The handler reads only
// fixed storage and makes only async-signal-safe calls.
#ifndef VORNET_TOOLS_VORNET_INTERRUPTION_H_
#define VORNET_TOOLS_VORNET_INTERRUPTION_H_

#include <string>

#include "recordset/recordset_source.h"

namespace vornet::tool {

// The temporary file that the handler removes; installs the handler. A path
// too long for the handler's storage is left to the caller's own cleanup.
void SetPendingFile(const std::string& path);
void ClearPendingFile();

// While it lives, the handler first calls cancel(recordset), which must be
// async-signal-safe. One at a time.
class CancelOnInterrupt {
 public:
  CancelOnInterrupt(void (*cancel)(RecordsetSource&) noexcept, RecordsetSource& recordset);
  ~CancelOnInterrupt();
  CancelOnInterrupt(const CancelOnInterrupt&) = delete;
  CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;
};

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_INTERRUPTION_H_
