#include "interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "export/cancel_thread.h"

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

// How long a cancel may take: it opens a connection to the server, which
// may not answer. Past that, the process ends without waiting for it.
constexpr int kCancelMilliseconds = 5000;

// The byte the canceller sends to the watcher once the cancel is done;
// every other byte is a signal's number.
constexpr char kCancelDone = 0;

// What the watcher works on, guarded by the mutex. Once the watcher holds
// it for a signal, it keeps it: a pending file made or cleared later, or
// the end of a cancellable export, waits for the process to end, so that
// the tool does nothing more than the signal lets it. Every holder blocks
// signals first, so that no handler can stop its thread with the mutex held.
struct WatchedState {
  std::mutex mutex;
  std::string pending[kPendingSlots];  // empty: a free slot
  Cancellation* cancellation = nullptr;
};

// Never destroyed: the watcher may use it while the process exits.
WatchedState& State() {
  static WatchedState* state = new WatchedState;
  return *state;
}

// The handler writes each signal's number here and the watcher reads it.
// Set before any handler is installed.
int g_signals[2] = {-1, -1};
// The canceller waits for a byte here before it cancels.
int g_cancel_request[2] = {-1, -1};
// Readable when an ending signal is pending for the process: once a handler
// holds its thread, every thread blocks them, so a second signal waits there.
int g_signal_descriptor = -1;
// The handling each signal had before, written before its handler is set.
struct sigaction g_previous[_NSIG];

// Runs on whichever thread the signal reaches, and touches nothing but the
// pipe: a sanitizer's runtime may have been interrupted with its own locks
// held, and its wrappers of write and of the waits take them, so the calls
// go through syscall(2), which no sanitizer wraps, and ThreadSanitizer does
// not look at the handler's reads. It never returns: its thread waits, with
// every signal blocked (the handler's mask), until the watcher ends the
// process, so that nothing the thread would have done next (put the file in
// place, report an error and exit) comes first.
extern "C" __attribute__((no_sanitize("thread"))) void HandOverAndHold(int signal_number) {
  const char byte = static_cast<char>(signal_number);
  ::syscall(SYS_write, g_signals[1], &byte, 1);
  for (;;) ::syscall(SYS_ppoll, nullptr, 0, nullptr, nullptr, 0);
}

// Blocks every signal on the calling thread and holds the state's mutex.
class LockedState {
 public:
  LockedState() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    State().mutex.lock();
  }
  ~LockedState() {
    State().mutex.unlock();
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  LockedState(const LockedState&) = delete;
  LockedState& operator=(const LockedState&) = delete;

  WatchedState* operator->() const { return &State(); }

 private:
  sigset_t before_;
};

// Ends the process by the signal under the handling it had before: raised
// while it is unblocked in this thread, it is delivered before raise returns.
[[noreturn]] void EndBy(int signal_number) {
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  // Reached only when the handling before was a handler that returned.
  ::_exit(128 + signal_number);
}

// The next byte from the handler or the canceller, or a signal that waits
// for the process; -1 when neither comes within milliseconds (-1: no limit).
int NextEvent(bool with_pending_signals, int milliseconds) {
  pollfd sources[2] = {{g_signals[0], POLLIN, 0}, {g_signal_descriptor, POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int wait = milliseconds;
    if (milliseconds >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int ready = ::poll(sources, with_pending_signals ? 2 : 1, wait);
    if (ready == 0) return -1;
    if (ready < 0) continue;  // EINTR
    char byte = 0;
    if ((sources[0].revents & POLLIN) != 0 && ::read(g_signals[0], &byte, 1) == 1) return byte;
    signalfd_siginfo info{};
    if (with_pending_signals && (sources[1].revents & POLLIN) != 0 &&
        ::read(g_signal_descriptor, &info, sizeof info) == sizeof info) {
      return static_cast<int>(info.ssi_signo);
    }
  }
}

// The watcher: on the first signal it removes the pending files, has the
// export cancelled, and ends the process by that signal once the cancel is
// done, the time is up or any other signal comes.
[[noreturn]] void Watch() {
  const int first = NextEvent(false, -1);
  State().mutex.lock();  // never unlocked: see WatchedState
  for (const std::string& path : State().pending) {
    if (!path.empty()) ::unlink(path.c_str());
  }
  if (State().cancellation != nullptr) {
    WritePipeByte(g_cancel_request[1], CancelThread::kCancel);
    NextEvent(true, kCancelMilliseconds);
  }
  EndBy(first);
}

// The canceller: a thread of its own, so that the watcher hears a second
// signal while the source takes its time. The state's mutex is the
// watcher's by then, which keeps the cancellation alive.
void Cancel() {
  char byte = 0;
  while (::read(g_cancel_request[0], &byte, 1) < 0 && errno == EINTR) {
  }
  if (Cancellation* cancellation = State().cancellation) {
    cancellation->CancelAndWait(kCancelMilliseconds);
  }
  WritePipeByte(g_signals[1], kCancelDone);
}

void Catch(int signal_number) {
  struct sigaction previous;
  if (::sigaction(signal_number, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) return;  // ignored when we started: it stays so
  g_previous[signal_number] = previous;
  struct sigaction action {};
  action.sa_handler = HandOverAndHold;
  // The handler holds its thread with every signal blocked: a second
  // signal then waits for the watcher.
  sigfillset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// Starts a thread with every signal blocked, so that none of them stops
// it; it runs until the process ends.
void StartHeldOffThread(void (*run)()) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread(run).detach();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void InstallHandler() {
  static const bool installed = [] {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      sigaddset(&ending, signal_number);
    }
    // Without the pipes and the threads, the signals keep their default
    // handling: they end the tool, leaving the temporary file behind.
    if (::pipe2(g_signals, O_CLOEXEC) != 0 || ::pipe2(g_cancel_request, O_CLOEXEC) != 0) {
      return false;
    }
    // A full pipe drops a signal's number: enough of them are waiting then.
    ::fcntl(g_signals[1], F_SETFL, ::fcntl(g_signals[1], F_GETFL) | O_NONBLOCK);
    g_signal_descriptor = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    if (g_signal_descriptor < 0) return false;
    try {
      StartHeldOffThread(Cancel);
      StartHeldOffThread(Watch);
    } catch (const std::system_error&) {
      return false;
    }
    for (int signal_number : kEndingSignals) Catch(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      Catch(signal_number);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

int CreatePendingFile(std::string& path_template) {
  InstallHandler();
  // The path is known only once the file exists; a signal that comes in
  // between waits until the watcher can see it.
  const LockedState state;
  const int descriptor = ::mkostemp(path_template.data(), O_CLOEXEC);
  const int saved_errno = errno;
  if (descriptor >= 0) {
    for (std::string& pending : state->pending) {
      if (!pending.empty()) continue;
      pending = path_template;
      break;
    }
  }
  errno = saved_errno;
  return descriptor;
}

void ClearPendingFile(const std::string& path) {
  const LockedState state;
  for (std::string& pending : state->pending) {
    if (pending == path) pending.clear();
  }
}

CancelOnInterrupt::CancelOnInterrupt(Cancellation& cancellation) {
  InstallHandler();
  const LockedState state;
  state->cancellation = &cancellation;
}

CancelOnInterrupt::~CancelOnInterrupt() {
  const LockedState state;
  state->cancellation = nullptr;
}

}  // namespace vornet::tool
