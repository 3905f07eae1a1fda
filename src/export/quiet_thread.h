// Threads of the export that leave the process's signals to the thread that
// started the export, so that a handler (Ctrl-C) runs where the program
// expects it, while the signals the system sends to the thread that caused
// them (SIGPIPE, SIGXFSZ, faults) stay open: a write to a closed pipe still
// ends the process by its signal.
#ifndef VORNET_EXPORT_QUIET_THREAD_H_
#define VORNET_EXPORT_QUIET_THREAD_H_

#include <functional>
#include <thread>

namespace vornet {

// Starts run on a new thread with those signals blocked; raises
// std::system_error when the system gives no thread.
std::thread StartQuietThread(std::function<void()> run);

}  // namespace vornet

#endif  // VORNET_EXPORT_QUIET_THREAD_H_
