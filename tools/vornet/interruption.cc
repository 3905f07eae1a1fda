#include "interruption.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace vornet::tool {
namespace {

// A fixed buffer, since a handler may not allocate. Empty when no temporary
// file is pending.
char g_pending_path[4096];

using CancelFunction = void (*)(RecordsetSource&) noexcept;
std::atomic<CancelFunction> g_cancel{nullptr};
std::atomic<RecordsetSource*> g_cancel_target{nullptr};

// How long a cancel may take: it opens a connection to the server, which
// may not answer. Past that, SIGALRM ends the process.
constexpr unsigned kCancelSeconds = 5;

extern "C" void CancelRemoveAndResignal(int signal_number) {
  // The file goes first, so that it goes even if the cancel never returns.
  if (g_pending_path[0] != '\0') ::unlink(g_pending_path);
  const CancelFunction cancel = g_cancel.load();
  RecordsetSource* target = g_cancel_target.load();
  if (cancel != nullptr && target != nullptr) {
    ::alarm(kCancelSeconds);
    cancel(*target);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void InstallHandler() {
  static const bool installed = [] {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      std::signal(signal_number, CancelRemoveAndResignal);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

void SetPendingFile(const std::string& path) {
  InstallHandler();
  if (path.size() >= sizeof g_pending_path) return;
  std::memcpy(g_pending_path, path.c_str(), path.size() + 1);
}

void ClearPendingFile() { g_pending_path[0] = '\0'; }

CancelOnInterrupt::CancelOnInterrupt(CancelFunction cancel, RecordsetSource& recordset) {
  InstallHandler();
  // The target first, so that the handler never sees a function without it.
  g_cancel_target.store(&recordset);
  g_cancel.store(cancel);
}

CancelOnInterrupt::~CancelOnInterrupt() {
  g_cancel.store(nullptr);
  g_cancel_target.store(nullptr);
}

}  // namespace vornet::tool
