/*
 * Spools a range's bytes to disk until its turn comes, then forwards them. Write and WriteThrough
 * take the same mutex, so a Write arriving during the copy waits for it and its bytes land after
 * the held ones. A range whose turn comes before its first byte makes no temporary file.
 */
#include "export/range_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "vornet/export/export_error.h"
#include "export/file_copy.h"
#include "vornet/export/file_writer.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {

class RangeOutput::HeldFile {
 public:
  explicit HeldFile(const std::string& folder) {
    std::string name = folder + "/.vornet-range-XXXXXX";
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    // A throw here leaves the object unconstructed, so the destructor does not run and close is
    // not called with -1.
    if (descriptor_ < 0) Raise(errno, "cannot make a temporary file in " + Quoted(folder));
    ::unlink(name.c_str());
  }
  ~HeldFile() { ::close(descriptor_); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  void Write(const char* data, std::size_t size) {
    if (const int error = FileWriter::System().WriteAll(descriptor_, data, size); error != 0) {
      Raise(error, "cannot write a range's temporary file");
    }
    // Grows only after a write succeeded whole, so writes of 100 and 50 bytes make CopyTo copy
    // 150.
    size_ += size;
  }

  void CopyTo(ByteSink& out, const Cancellation* cancellation) const {
    CopyFileBytes(descriptor_, size_, "a range's temporary file", out, cancellation);
  }

 private:
  [[noreturn]] static void Raise(int error, const std::string& what) {
    throw ExportError(error == ENOSPC ? kDiskFull : kDeviceIoError,
                      what + ": " + std::strerror(error), ErrorCategory::kIo);
  }

  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

RangeOutput::RangeOutput(std::string folder) : folder_(std::move(folder)) {}

RangeOutput::~RangeOutput() = default;

void RangeOutput::Write(const char* data, std::size_t size) {
  const std::lock_guard lock(mutex_);
  if (document_ != nullptr) return document_->Write(data, size);
  if (held_ == nullptr) held_ = std::make_unique<HeldFile>(folder_);
  held_->Write(data, size);
}

void RangeOutput::WriteThrough(ByteSink& document, const Cancellation* cancellation) {
  const std::lock_guard lock(mutex_);
  if (held_ != nullptr) {
    held_->CopyTo(document, cancellation);
    // The name is already unlinked, so closing the descriptor here lets the system free the disk
    // space.
    held_.reset();
  }
  // Set last: if the copy raises, document_ stays null and later writes are still held.
  document_ = &document;
}

}  // namespace vornet
