// CancelThread runs a recordset's cancel on a thread of its own when the
// interruption handler asks for it. Some sources cannot cancel inside a
// signal handler: MariaDB's KILL QUERY opens a second connection, and an
// ODBC driver's SQLCancel may do the same. Wake, which the handler calls,
// only writes to a pipe and waits on another, both async-signal-safe.
#ifndef VORNET_TOOLS_VORNET_CANCEL_THREAD_H_
#define VORNET_TOOLS_VORNET_CANCEL_THREAD_H_

#include <functional>
#include <thread>

#include "recordset/recordset_source.h"

namespace vornet::tool {

class CancelThread {
 public:
  // Starts the thread; at most one CancelThread lives at a time. cancel's
  // errors are dropped: the tool is being stopped anyway.
  explicit CancelThread(std::function<void()> cancel);
  ~CancelThread();
  CancelThread(const CancelThread&) = delete;
  CancelThread& operator=(const CancelThread&) = delete;

  // Has the living thread run its cancel and waits until it has, or for
  // five seconds at most. Async-signal-safe; the argument is not used, so
  // that Wake fits CancelOnInterrupt.
  static void Wake(RecordsetSource& recordset) noexcept;

 private:
  void Run();

  std::function<void()> cancel_;
  int request_[2] = {-1, -1};  // the handler writes, the thread reads
  int done_[2] = {-1, -1};     // the thread writes, the handler reads
  std::thread thread_;
};

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_CANCEL_THREAD_H_
