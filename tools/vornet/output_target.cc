#include "output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "exporter/xml_errs.h"
#include "interruption.h"
#include "runtime/file_output.h"

namespace vornet::tool {
namespace {

// The permissions a new file gets from the process's umask.
unsigned NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~static_cast<unsigned>(mask);
}

}  // namespace

OutputTarget OutputTarget::StandardOutput() { return OutputTarget(STDOUT_FILENO, "", "", 0); }

OutputTarget OutputTarget::File(const std::string& path) {
  // The same refusals as opening the file itself would give, found out
  // before anything is written.
  struct stat existing;
  unsigned mode = NewFileMode();
  if (::stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) || ::access(path.c_str(), W_OK) != 0) {
      throw MakeXmlError(ERR_FILENAME_INVALID);
    }
    // The finished file keeps the permissions of the one it replaces.
    mode = existing.st_mode & 07777;
  }
  const std::filesystem::path target(path);
  if (!target.has_filename()) throw MakeXmlError(ERR_FILENAME_INVALID);
  // Hidden, and in the same folder, so that the rename cannot cross file
  // systems.
  std::string name = ".";
  name += target.filename().string();
  name += ".vornet-XXXXXX";
  std::string temporary = (target.parent_path() / name).string();
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) throw MakeXmlError(ERR_FILENAME_INVALID);
  SetPendingFile(temporary);
  return OutputTarget(descriptor, path, std::move(temporary), mode);
}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      temporary_path_(std::exchange(other.temporary_path_, std::string())),
      mode_(other.mode_) {}

OutputTarget::~OutputTarget() {
  if (temporary_path_.empty()) return;
  if (descriptor_ >= 0) ::close(descriptor_);
  ::unlink(temporary_path_.c_str());
  ClearPendingFile();
}

void OutputTarget::Write(const char* data, std::size_t size) {
  WriteAllBytes(descriptor_, data, size);
}

void OutputTarget::Commit() {
  // Writes go straight to the descriptor, so standard output has nothing
  // left to flush.
  if (temporary_path_.empty()) return;
  if (::fchmod(descriptor_, static_cast<mode_t>(mode_)) != 0) throw WriteError(errno);
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) != 0 && errno != EINTR) throw WriteError(errno);
  if (::rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    throw std::runtime_error("cannot replace '" + path_ + "': " + std::strerror(errno));
  }
  temporary_path_.clear();
  ClearPendingFile();
}

}  // namespace vornet::tool
