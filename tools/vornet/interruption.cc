#include "interruption.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vornet::tool {
namespace {

// The signals whose default action ends the process; SIGKILL and SIGSTOP
// cannot be caught. The real-time signals are added at run time, since
// their range is only known then.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// How many temporary files may be pending at once.
constexpr int kPendingSlots = 4;

// The handler reads only these: pointers that are swapped whole, and the
// handling each signal had before, written before its handler is set.
std::atomic<const char*> g_pending[kPendingSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);
std::atomic<Cancellation*> g_cancel{nullptr};
struct sigaction g_previous[_NSIG];

// How long a cancel may take: it opens a connection to the server, which
// may not answer. Past that, SIGALRM ends the process.
constexpr unsigned kCancelSeconds = 5;

// Set by the first signal handled; a signal that comes while it is handled
// (the cancel's SIGALRM, or a second Ctrl-C) ends the process at once.
std::atomic<bool> g_handling{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void CancelRemoveAndRaiseAgain(int signal_number) {
  const int saved_errno = errno;
  if (!g_handling.exchange(true)) {
    // The files go first, so that they go even if the cancel never returns.
    for (std::atomic<const char*>& pending : g_pending) {
      if (const char* path = pending.load()) ::unlink(path);
    }
    if (Cancellation* cancellation = g_cancel.load()) {
      ::alarm(kCancelSeconds);
      cancellation->CancelAndWait(static_cast<int>(kCancelSeconds) * 1000);
    }
  }
  // The signal is blocked while its handler runs, so the one raised here is
  // delivered, under the handling it had before, as soon as this returns.
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void Catch(int signal_number) {
  struct sigaction previous;
  if (::sigaction(signal_number, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) return;  // ignored when we started: it stays so
  g_previous[signal_number] = previous;
  struct sigaction action {};
  action.sa_handler = CancelRemoveAndRaiseAgain;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

void InstallHandler() {
  static const bool installed = [] {
    for (int signal_number : kEndingSignals) Catch(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      Catch(signal_number);
    }
    return true;
  }();
  (void)installed;
}

// Holds the pending paths' text while the handler may read it.
std::string* PendingStorage() {
  static std::string* storage = new std::string[kPendingSlots];
  return storage;
}

}  // namespace

int CreatePendingFile(std::string& path_template) {
  InstallHandler();
  // The path is known only once the file exists; a signal that comes in
  // between waits until the handler can see it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const int descriptor = ::mkostemp(path_template.data(), O_CLOEXEC);
  const int saved_errno = errno;
  if (descriptor >= 0) {
    for (int slot = 0; slot < kPendingSlots; ++slot) {
      if (g_pending[slot].load() != nullptr) continue;
      PendingStorage()[slot] = path_template;
      g_pending[slot].store(PendingStorage()[slot].c_str());
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
  return descriptor;
}

void ClearPendingFile(const std::string& path) {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    const char* pending = g_pending[slot].load();
    if (pending != nullptr && path == pending) g_pending[slot].store(nullptr);
  }
}

CancelOnInterrupt::CancelOnInterrupt(Cancellation& cancellation) {
  InstallHandler();
  g_cancel.store(&cancellation);
}

CancelOnInterrupt::~CancelOnInterrupt() { g_cancel.store(nullptr); }

}  // namespace vornet::tool
