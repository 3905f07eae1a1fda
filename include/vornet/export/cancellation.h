// Cancellation stops a running export from another thread or from a signal
// handler. Cancel sets a flag that the export reads after every row, and
// wakes a thread of the export's own that calls the source's
// RecordsetSource::Cancel, so that a statement waiting in the engine stops
// too. An export stopped so raises XmlError of category kInterrupted, and a
// file destination keeps the file it would have replaced. A Cancellation
// stays cancelled: an export run with it afterwards stops before it reads.
#ifndef VORNET_EXPORT_CANCELLATION_H_
#define VORNET_EXPORT_CANCELLATION_H_

#include <atomic>
#include <functional>
#include <memory>

#include "vornet/recordset/recordset_source.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

class CancelThread;

class VORNET_API Cancellation {
 public:
  // Raises ExportError 57, category kIo, when the system gives no pipe.
  Cancellation();
  ~Cancellation();
  Cancellation(const Cancellation&) = delete;
  Cancellation& operator=(const Cancellation&) = delete;

  // Asks the export to stop and returns at once. Async-signal-safe; callable
  // from any thread, any number of times.
  void Cancel() noexcept;

  // Cancel, then waits until the source's Cancel has returned, or for
  // milliseconds at most (a server may not answer). Async-signal-safe; from
  // a signal handler, it lets the engine hear of it before the process ends.
  void CancelAndWait(int milliseconds) noexcept;

  bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

  // While a Watch lives, Cancel reaches the recordset's Cancel. The export
  // holds one around everything it asks of the source; one at a time.
  class Watch {
   public:
    Watch(Cancellation& cancellation, const std::shared_ptr<RecordsetSource>& recordset);
    // Cancel runs cancel instead, on the cancel thread: an export that reads
    // through several sources at once stops them all.
    Watch(Cancellation& cancellation, std::function<void()> cancel);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    Cancellation& cancellation_;
    std::unique_ptr<CancelThread> thread_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> watched_{false};
  int request_[2] = {-1, -1};  // Cancel writes, the cancel thread reads
  int done_[2] = {-1, -1};     // the cancel thread writes, CancelAndWait reads
};

// The error of an export that was cancelled: 3712 "The export was
// cancelled", category kInterrupted.
VORNET_API XmlError CancelledError();

}  // namespace vornet

#endif  // VORNET_EXPORT_CANCELLATION_H_
