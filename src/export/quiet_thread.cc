#include "export/quiet_thread.h"

#include <pthread.h>

#include <utility>

namespace vornet {

ProcessSignalsBlocked::ProcessSignalsBlocked() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (int directed : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, directed);
  }
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before_);
}

ProcessSignalsBlocked::~ProcessSignalsBlocked() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

std::thread StartQuietThread(std::function<void()> run) {
  // A thread takes the mask of the thread that starts it.
  const ProcessSignalsBlocked blocked;
  return std::thread(std::move(run));
}

}  // namespace vornet
