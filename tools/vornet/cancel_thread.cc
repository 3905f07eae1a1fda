#include "cancel_thread.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace vornet::tool {
namespace {

constexpr char kCancel = 'c';
constexpr char kQuit = 'q';
constexpr int kWaitMilliseconds = 5000;

// The pipe ends of the living thread, for the handler.
std::atomic<int> g_request_fd{-1};
std::atomic<int> g_done_fd{-1};

void WriteByte(int fd, char byte) {
  while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

CancelThread::CancelThread(std::function<void()> cancel) : cancel_(std::move(cancel)) {
  if (::pipe(request_) != 0 || ::pipe(done_) != 0) {
    throw std::runtime_error("cannot set up query cancellation: no pipe");
  }
  // The thread starts with every signal blocked, so that signals go to the
  // main thread: a handler run on this one would wait for itself to cancel.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  g_done_fd.store(done_[0]);
  g_request_fd.store(request_[1]);
}

CancelThread::~CancelThread() {
  g_request_fd.store(-1);
  g_done_fd.store(-1);
  WriteByte(request_[1], kQuit);
  thread_.join();
  for (int fd : {request_[0], request_[1], done_[0], done_[1]}) ::close(fd);
}

void CancelThread::Run() {
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(request_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || byte == kQuit) return;
    try {
      cancel_();
    } catch (...) {
      // Nothing to report to: the process is ending by its signal.
    }
    WriteByte(done_[1], kCancel);
  }
}

void CancelThread::Wake(RecordsetSource&) noexcept {
  const int request = g_request_fd.load();
  const int done = g_done_fd.load();
  if (request < 0 || done < 0) return;
  const int saved_errno = errno;
  WriteByte(request, kCancel);
  pollfd wait{done, POLLIN, 0};
  while (::poll(&wait, 1, kWaitMilliseconds) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

}  // namespace vornet::tool
