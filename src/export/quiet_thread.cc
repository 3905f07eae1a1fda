#include "export/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace vornet {

std::thread StartQuietThread(std::function<void()> run) {
  // The thread takes the mask of the thread that starts it.
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (int directed : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, directed);
  }
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(run));
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace vornet
