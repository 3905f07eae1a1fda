// What happens when a signal stops the tool half way: the temporary output
// files are removed, the query that a server runs for it is cancelled (given
// a few seconds, since the server may not answer), and the signal is raised
// again under the handling it had before, so the process still ends as that
// signal says. A cancel that does not come back in time, or any signal that
// comes while the first is handled, ends the process at once, by the first
// signal: SIGTERM always ends the tool with SIGTERM's status. Every signal
// whose default ends the process is caught, except those that were ignored
// when the tool started: a tool started under nohup keeps running when its
// terminal goes away. Only SIGKILL cannot be caught; it leaves the
// temporary file behind. The handler only hands the signal to a watcher
// thread through a pipe and holds the thread it stopped; the watcher does
// the rest, so no work runs inside the handler.
#ifndef VORNET_TOOLS_VORNET_INTERRUPTION_H_
#define VORNET_TOOLS_VORNET_INTERRUPTION_H_

#include <string>

#include "vornet/export/cancellation.h"

namespace vornet::tool {

// Creates a file from a mkostemp template (its XXXXXX replaced in place) and
// makes it one of the files that the handler removes, installing the handler
// first and holding signals off in between, so that no signal can leave the
// file behind. Returns the descriptor, or -1 with errno set. A few files may
// be pending at once (the document and its schema).
int CreatePendingFile(std::string& path_template);

// The file is gone or renamed: the handler leaves that name alone.
void ClearPendingFile(const std::string& path);

// While it lives, the handler first cancels the export that cancellation
// watches, waiting a few seconds for the source to have been told. One at a
// time.
class CancelOnInterrupt {
 public:
  explicit CancelOnInterrupt(Cancellation& cancellation);
  ~CancelOnInterrupt();
  CancelOnInterrupt(const CancelOnInterrupt&) = delete;
  CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;
};

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_INTERRUPTION_H_
