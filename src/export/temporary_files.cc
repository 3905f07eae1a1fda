/*
 * Creates and forgets temporary files through two replaceable functions; until hooks are set,
 * creation is a plain mkostemp and forgetting does nothing.
 */
#include "vornet/export/temporary_files.h"

#include <fcntl.h>
#include <stdlib.h>

#include <atomic>

namespace vornet {
namespace {

// mkostemp writes the final name into the string itself, which must end in "XXXXXX", and returns
// -1 on failure.
int CreateWithoutRecord(std::string& path_template) {
  return ::mkostemp(path_template.data(), O_CLOEXEC);
}

void ForgetNothing(const std::string&) {}

std::atomic<int (*)(std::string&)> g_create{CreateWithoutRecord};
std::atomic<void (*)(const std::string&)> g_forget{ForgetNothing};

}  // namespace

void SetTemporaryFileHooks(const TemporaryFileHooks& hooks) {
  // A null hook puts the default back, so neither pointer is ever null when it is called.
  g_create.store(hooks.create != nullptr ? hooks.create : CreateWithoutRecord);
  g_forget.store(hooks.forget != nullptr ? hooks.forget : ForgetNothing);
}

int CreateTemporaryFile(std::string& path_template) { return g_create.load()(path_template); }

void ForgetTemporaryFile(const std::string& path) { g_forget.load()(path); }

}  // namespace vornet
