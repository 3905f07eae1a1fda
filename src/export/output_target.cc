#include "vornet/export/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "vornet/export/export_error.h"
#include "vornet/export/temporary_files.h"
#include "vornet/exporter/xml_errs.h"
#include "vornet/runtime/file_output.h"

namespace vornet {
namespace {

// "." + name + ".vornet-XXXXXX": what the temporary name adds to the file's.
constexpr std::string_view kTemporarySuffix = ".vornet-XXXXXX";
constexpr std::size_t kTemporaryOverhead = 1 + kTemporarySuffix.size();

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Hidden, and in the same folder, so that the rename cannot cross file
// systems. A long name is shortened, at a character boundary, so that the
// temporary name still fits the file system's limit.
std::string TemporaryTemplate(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t longest = LongestName(folder);
  if (name.size() + kTemporaryOverhead > longest) {
    std::size_t keep = longest > kTemporaryOverhead ? longest - kTemporaryOverhead : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  std::string temporary = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  temporary += '.';
  temporary += name;
  temporary += kTemporarySuffix;
  return temporary;
}

int OpenStream(const OutputPlace& place) {
  int descriptor;
  do {
    descriptor = ::open(place.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  const std::string shown = ShownOutput(place.given);
  if (descriptor < 0) {
    throw ExportError(ERR_FILENAME_INVALID, "cannot write " + shown + ": " + std::strerror(errno),
                      ErrorCategory::kIo);
  }
  struct stat status;
  // The name was a device or a FIFO when it was looked at; it must still be.
  if (::fstat(descriptor, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    ::close(descriptor);
    throw ExportError(ERR_FILENAME_INVALID, "cannot write " + shown + ": it changed while opened",
                      ErrorCategory::kIo);
  }
  return descriptor;
}

}  // namespace

OutputTarget OutputTarget::Open(const OutputPlace& place, const CompressionSettings& compression,
                                FileWriter& writer) {
  // Before the place is opened: a compression that cannot be had is refused
  // with nothing to undo.
  std::unique_ptr<StreamEncoder> encoder = MakeEncoder(compression);
  switch (place.kind) {
    case OutputPlace::Kind::kDescriptor:
      return OutputTarget(place, place.descriptor, false, std::string(), std::move(encoder),
                          writer);
    case OutputPlace::Kind::kStream:
      return OutputTarget(place, OpenStream(place), true, std::string(), std::move(encoder),
                          writer);
    case OutputPlace::Kind::kFile:
      break;
  }
  std::string temporary = TemporaryTemplate(place.path);
  const int descriptor = CreateTemporaryFile(temporary);
  if (descriptor < 0) {
    throw ExportError(ERR_FILENAME_INVALID,
                      "cannot write " + ShownOutput(place.given) + ": folder " +
                          Quoted(FolderOf(place.path)) +
                          " takes no new file: " + std::strerror(errno),
                      ErrorCategory::kIo);
  }
  return OutputTarget(place, descriptor, true, std::move(temporary), std::move(encoder), writer);
}

class OutputTarget::DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(OutputTarget& target) : target_(target) {}
  void Write(const char* data, std::size_t size) override { target_.WriteOut(data, size); }

 private:
  OutputTarget& target_;
};

OutputTarget::OutputTarget(const OutputPlace& place, int descriptor, bool owns_descriptor,
                           std::string temporary_path, std::unique_ptr<StreamEncoder> encoder,
                           FileWriter& writer)
    : writer_(&writer),
      place_(place),
      descriptor_(descriptor),
      owns_descriptor_(owns_descriptor),
      temporary_path_(std::move(temporary_path)),
      encoder_(std::move(encoder)) {}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : writer_(other.writer_),
      place_(std::move(other.place_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      owns_descriptor_(other.owns_descriptor_),
      temporary_path_(std::exchange(other.temporary_path_, std::string())),
      encoder_(std::move(other.encoder_)),
      written_(other.written_),
      writeback_started_(other.writeback_started_) {}

OutputTarget::~OutputTarget() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_path_.empty()) {
    ::unlink(temporary_path_.c_str());
    ForgetTemporaryFile(temporary_path_);
  }
}

void OutputTarget::RaiseWriteError(int error_number) const {
  const XmlError error = WriteError(error_number);
  throw ExportError(error.Number(),
                    "cannot write " + ShownOutput(place_.given) + ": " +
                        ToUtf8(error.Description()) + " (" + std::strerror(error_number) + ")",
                    ErrorCategory::kIo);
}

void OutputTarget::Write(const char* data, std::size_t size) {
  if (encoder_ != nullptr) {
    DescriptorSink out(*this);
    encoder_->Add(data, size, out);
  } else {
    WriteOut(data, size);
  }
}

void OutputTarget::WriteOut(const char* bytes, std::size_t length) {
  const int error_number = writer_->WriteAll(descriptor_, bytes, length);
  if (error_number != 0) RaiseWriteError(error_number);
  if (temporary_path_.empty()) return;
  written_ += length;
#if defined(SYNC_FILE_RANGE_WRITE)
  // Commit's fsync would otherwise wait for the whole document at the end
  // (a third of a second for 200 MB); started here, the writeback runs while
  // the rows are read. It only starts writing: Commit's fsync still decides.
  if (written_ - writeback_started_ >= kWritebackBytes) {
    (void)::sync_file_range(descriptor_, static_cast<off_t>(writeback_started_),
                            static_cast<off_t>(written_ - writeback_started_),
                            SYNC_FILE_RANGE_WRITE);
    writeback_started_ = written_;
  }
#endif
}

void OutputTarget::Commit() {
  if (encoder_ != nullptr) {
    DescriptorSink out(*this);
    encoder_->Finish(out);
  }
  if (temporary_path_.empty()) {
    // Writes go straight to the descriptor: a stream has nothing to flush,
    // and closing a device or FIFO is where a late error shows.
    if (owns_descriptor_) {
      const int descriptor = std::exchange(descriptor_, -1);
      if (::close(descriptor) != 0 && errno != EINTR) RaiseWriteError(errno);
    }
    return;
  }
  mode_t mode = NewFileMode();
  if (place_.exists) {
    // A process may give a file away only where it has the right to (root,
    // or its own group); where it may not, the file stays its own.
    if (::fchown(descriptor_, place_.existing.st_uid, place_.existing.st_gid) != 0) {
      (void)::fchown(descriptor_, static_cast<uid_t>(-1), place_.existing.st_gid);
    }
    // The permission bits only: set-user-ID, set-group-ID and sticky bits
    // belong to the program or folder they were set on, not to a document.
    mode = place_.existing.st_mode & 0777;
  }
  if (::fchmod(descriptor_, mode) != 0) RaiseWriteError(errno);
  // On disk before the rename, so that a crash leaves the old file or the
  // whole new one, never an empty or partial file under the name.
  if (const int error_number = writer_->Sync(descriptor_); error_number != 0) {
    RaiseWriteError(error_number);
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) != 0 && errno != EINTR) RaiseWriteError(errno);
  if (::rename(temporary_path_.c_str(), place_.path.c_str()) != 0) {
    throw ExportError(ERR_FILENAME_INVALID,
                      "cannot replace " + ShownOutput(place_.given) + ": " + std::strerror(errno),
                      ErrorCategory::kIo);
  }
  ForgetTemporaryFile(temporary_path_);
  temporary_path_.clear();
  // The rename is on disk once the folder is.
  const int folder = ::open(FolderOf(place_.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const int synced = ::fsync(folder);
    const int error_number = errno;
    ::close(folder);
    // Some file systems cannot sync a folder (EINVAL); the file itself is on disk.
    if (synced != 0 && error_number != EINVAL) RaiseWriteError(error_number);
  }
}

}  // namespace vornet
