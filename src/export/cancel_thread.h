// CancelThread runs a recordset's cancel on a thread of its own when a byte
// arrives on a pipe, so that the request can come from a signal handler:
// some sources cannot cancel inside one (MariaDB's KILL QUERY opens a second
// connection, an ODBC driver's SQLCancel may do the same), while writing to
// a pipe is async-signal-safe. Cancellation owns the pipes.
#ifndef VORNET_EXPORT_CANCEL_THREAD_H_
#define VORNET_EXPORT_CANCEL_THREAD_H_

#include <functional>
#include <thread>

namespace vornet {

class CancelThread {
 public:
  // The bytes the request pipe carries.
  static constexpr char kCancel = 'c';
  static constexpr char kQuit = 'q';

  // Starts the thread, which reads request_read: for each kCancel it runs
  // cancel and then writes a byte to done_write. cancel's errors are
  // dropped: there is no one to report them to, and the export reports the
  // cancellation itself.
  CancelThread(int request_read, int request_write, int done_write, std::function<void()> cancel);
  // Sends kQuit and joins the thread.
  ~CancelThread();
  CancelThread(const CancelThread&) = delete;
  CancelThread& operator=(const CancelThread&) = delete;

 private:
  void Run();

  int request_read_;
  int request_write_;
  int done_write_;
  std::function<void()> cancel_;
  std::thread thread_;
};

// Writes one byte, resuming after interruptions; async-signal-safe. A full
// non-blocking pipe drops the byte: enough requests are pending then.
void WritePipeByte(int fd, char byte) noexcept;

}  // namespace vornet

#endif  // VORNET_EXPORT_CANCEL_THREAD_H_
