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
// may not answer. Past that, SIGALRM ends the process by the signal that
// started the handling. The cancel thread's own wait (cancel_thread.h) is
// shorter, so this is the last resort for a cancel that blocks the handler.
constexpr unsigned kCancelSeconds = 6;

// The signal that started the handling, 0 before. Every signal after it
// (the cancel's SIGALRM, a second Ctrl-C, a SIGTERM while a SIGINT is
// handled) ends the process at once, by this first signal: the exit status
// tells why the tool stopped, not how long its cancel took.
std::atomic<int> g_ending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// SIGALRM is caught even when it was ignored at the start, since the
// cancel's time limit needs it; such a SIGALRM from outside is dropped.
std::atomic<bool> g_alarm_was_ignored{false};

void RemovePendingFiles() {
  for (std::atomic<const char*>& pending : g_pending) {
    if (const char* path = pending.load()) ::unlink(path);
  }
}

// Ends the process by the signal under the handling it had before: raised
// while it is unblocked in this thread, it is delivered before raise returns.
void EndBy(int signal_number) {
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
}

extern "C" void RemoveCancelAndEnd(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGALRM && g_alarm_was_ignored.load() && g_ending_signal.load() == 0) {
    return;
  }
  int first = 0;
  const bool first_signal = g_ending_signal.compare_exchange_strong(first, signal_number);
  // The files go first, and again on a later signal: the first one's
  // handler may have been cut short before it removed them.
  RemovePendingFiles();
  if (first_signal) {
    first = signal_number;
    if (Cancellation* cancellation = g_cancel.load()) {
      // The time limit and a second signal must be able to cut the cancel
      // short, whatever mask the handler runs under (a runtime that runs
      // handlers with every signal blocked, as ThreadSanitizer's does).
      sigset_t ending;
      sigemptyset(&ending);
      for (const int ending_signal : kEndingSignals) sigaddset(&ending, ending_signal);
      ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
      ::alarm(kCancelSeconds);
      // The wait ends before the alarm, so that the alarm is only the last
      // resort for a cancel that does not return.
      cancellation->CancelAndWait(static_cast<int>(kCancelSeconds - 1) * 1000);
    }
  }
  EndBy(first);
  errno = saved_errno;  // only when the handling before does not end the process
}

void Catch(int signal_number) {
  struct sigaction previous;
  if (::sigaction(signal_number, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) {
    if (signal_number != SIGALRM) return;  // ignored when we started: it stays so
    g_alarm_was_ignored.store(true);
    previous.sa_handler = SIG_DFL;  // the fallback must end the process
  }
  g_previous[signal_number] = previous;
  struct sigaction action {};
  action.sa_handler = RemoveCancelAndEnd;
  sigemptyset(&action.sa_mask);
  // Not deferred: the same signal again (a second Ctrl-C) comes in at once,
  // while the cancel waits, and ends the process.
  action.sa_flags = SA_RESTART | SA_NODEFER;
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
