/*
 * Stops a running export on request. Cancel sets a flag and puts a byte in the request pipe; the
 * thread of a Watch reads it, runs the source's cancel and answers on the done pipe, where
 * CancelAndWait polls. The thread uses pipes that the Cancellation owns, so a Watch must end
 * first.
 */
#include "vornet/export/cancellation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "export/cancel_thread.h"
#include "vornet/export/export_error.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

constexpr std::int32_t kCancelledNumber = 3712;

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

XmlError CancelledError() {
  return XmlError(kCancelledNumber, u"The export was cancelled", ErrorCategory::kInterrupted);
}

Cancellation::Cancellation() {
  if (::pipe2(request_, O_CLOEXEC) != 0 || ::pipe2(done_, O_CLOEXEC) != 0) {
    // Kept before the closes, which may change errno. They are needed here because no destructor
    // runs when a constructor throws.
    const int error_number = errno;
    for (int fd : {request_[0], request_[1], done_[0], done_[1]}) {
      if (fd >= 0) ::close(fd);
    }
    throw ExportError(
        kDeviceIoError,
        std::string("cannot set up cancelling: no pipe: ") + std::strerror(error_number),
        ErrorCategory::kIo);
  }
  // Neither Cancel nor CancelAndWait may block on a pipe: a signal handler
  // calls them.
  SetNonBlocking(request_[1]);
  SetNonBlocking(done_[0]);
}

Cancellation::~Cancellation() {
  for (int fd : {request_[0], request_[1], done_[0], done_[1]}) ::close(fd);
}

void Cancellation::Cancel() noexcept {
  const int saved_errno = errno;
  cancelled_.store(true);
  WritePipeByte(request_[1], CancelThread::kCancel);
  errno = saved_errno;
}

void Cancellation::CancelAndWait(int milliseconds) noexcept {
  const int saved_errno = errno;
  char byte;
  // Ends once the pipe is empty, since the read end does not block.
  while (::read(done_[0], &byte, 1) > 0) {
    // Answers to earlier requests: this one waits for its own.
  }
  Cancel();
  // Without a watch no thread would answer. A timeout ends the wait as an answer does, and a late
  // answer is drained by the next call.
  if (watched_.load()) {
    pollfd wait{done_[0], POLLIN, 0};
    while (::poll(&wait, 1, milliseconds) < 0 && errno == EINTR) {
    }
  }
  errno = saved_errno;
}

Cancellation::Watch::Watch(Cancellation& cancellation,
                           const std::shared_ptr<RecordsetSource>& recordset)
    : Watch(cancellation, [recordset] { recordset->Cancel(); }) {}

Cancellation::Watch::Watch(Cancellation& cancellation, std::function<void()> cancel)
    : cancellation_(cancellation),
      thread_(std::make_unique<CancelThread>(cancellation.request_[0], cancellation.request_[1],
                                             cancellation.done_[1], std::move(cancel))) {
  cancellation_.watched_.store(true);
}

Cancellation::Watch::~Watch() {
  // Lowered before the join, so that a CancelAndWait starting now does not wait on a thread that
  // is quitting.
  cancellation_.watched_.store(false);
  thread_.reset();
}

}  // namespace vornet
