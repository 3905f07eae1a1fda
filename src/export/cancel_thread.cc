#include "export/cancel_thread.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vornet {

void WritePipeByte(int fd, char byte) noexcept {
  while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

CancelThread::CancelThread(int request_read, int request_write, int done_write,
                           std::function<void()> cancel)
    : request_read_(request_read),
      request_write_(request_write),
      done_write_(done_write),
      cancel_(std::move(cancel)) {
  // The thread starts with every signal blocked, so that signals go to the
  // program's own threads: a handler run on this one would wait for itself
  // to cancel.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

CancelThread::~CancelThread() {
  WritePipeByte(request_write_, kQuit);
  thread_.join();
}

void CancelThread::Run() {
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(request_read_, &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || byte == kQuit) return;
    try {
      cancel_();
    } catch (...) {
      // Dropped: the export that is being stopped reports the cancellation.
    }
    WritePipeByte(done_write_, kCancel);
  }
}

}  // namespace vornet
