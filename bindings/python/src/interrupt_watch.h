// While an InterruptWatch lives, Ctrl-C (SIGINT) cancels an export at once,
// also while it waits in the engine with no row to show for it: Python's
// signal handler writes the signal's number to its wakeup descriptor
// (signal.set_wakeup_fd), which a thread of the watch's own reads, calling
// Cancellation::Cancel. Python runs the signal's handler itself once the
// export has returned, with PyErr_CheckSignals, which raises
// KeyboardInterrupt. Only the main thread can set the wakeup descriptor;
// elsewhere the watch does nothing. A descriptor set before, an event
// loop's say, is put back after and is handed every byte meanwhile.
#ifndef VORNET_BINDINGS_PYTHON_INTERRUPT_WATCH_H_
#define VORNET_BINDINGS_PYTHON_INTERRUPT_WATCH_H_

#include <thread>

#include "vornet/export/cancellation.h"

namespace vornet::python {

class InterruptWatch {
 public:
  // Both with the GIL held.
  explicit InterruptWatch(Cancellation& cancellation);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  void Watch();

  Cancellation& cancellation_;
  int wakeup_[2] = {-1, -1};  // the handler writes, the thread reads
  int stop_[2] = {-1, -1};    // the destructor writes
  int previous_ = -1;         // the wakeup descriptor set before
  bool installed_ = false;
  std::thread thread_;
};

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_INTERRUPT_WATCH_H_
