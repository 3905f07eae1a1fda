// Threads that an export starts beside the one it runs on (the output's
// writer, the compressors) run with the signals that are sent to the
// process blocked, so that those are handled on the export's own thread as
// before; those that the system sends to the thread that caused them
// (SIGPIPE, SIGXFSZ, faults) stay open, so that a write to a closed pipe
// still ends the process by its signal.
#ifndef VORNET_EXPORT_QUIET_THREAD_H_
#define VORNET_EXPORT_QUIET_THREAD_H_

#include <signal.h>

#include <functional>
#include <thread>

namespace vornet {

// Blocks the process's signals on the calling thread while it lives, so
// that a thread started meanwhile (by this code or by a library) takes that
// mask; restores the mask it found.
class ProcessSignalsBlocked {
 public:
  ProcessSignalsBlocked();
  ~ProcessSignalsBlocked();
  ProcessSignalsBlocked(const ProcessSignalsBlocked&) = delete;
  ProcessSignalsBlocked& operator=(const ProcessSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

// Starts run on a thread with the process's signals blocked; raises
// std::system_error when the system gives no thread.
std::thread StartQuietThread(std::function<void()> run);

}  // namespace vornet

#endif  // VORNET_EXPORT_QUIET_THREAD_H_
