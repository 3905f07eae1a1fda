/*
 * Finds out what an output name stands for before anything is written: an open descriptor, a
 * character device or FIFO, an existing file, or a new file in an existing folder. ResolveOutput
 * follows symbolic links one hop at a time and records the answer in an OutputPlace, which
 * SameFile can compare with another. Names that cannot be written end in Refuse, which raises
 * ExportError. The checks open and create nothing, so they hold for the moment they are made, and
 * a later open can still fail.
 */
#include "vornet/export/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "vornet/export/export_error.h"
#include "vornet/exporter/xml_errs.h"

namespace vornet {
namespace {

// More hops than this is a loop, as the system itself counts.
constexpr int kMaxLinkHops = 40;

// Callers pass the name as the user gave it, so the message shows that one and not a link target
// reached on the way.
[[noreturn]] void Refuse(const std::string& given, const std::string& why) {
  throw ExportError(ERR_FILENAME_INVALID, "cannot write " + ShownOutput(given) + ": " + why,
                    ErrorCategory::kIo);
}

// The descriptor that a name stands for, when it is one of the names through
// which a process reaches its own descriptors. Writing to the descriptor
// itself, rather than opening the name again, keeps its offset and its
// appending, and never replaces the name.
std::optional<int> DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    int number = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
      // The limit keeps the int from overflowing: the largest number that can come out is 1000009.
      // Text with anything but digits, such as "/dev/fd/3x", is left to be treated as an ordinary
      // path.
      if (path[i] < '0' || path[i] > '9' || number > 100000) return std::nullopt;
      number = number * 10 + (path[i] - '0');
    }
    return number;
  }
  return std::nullopt;
}

// Returns "" on failure, with errno still telling the caller why.
std::string ReadLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::string();
    // readlink cuts a long target short without saying so; a result that fills the buffer may be
    // such a piece, so it is read again into twice the room.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

OutputPlace DescriptorPlace(const std::string& given, int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) Refuse(given, "descriptor " + std::to_string(descriptor) + " is not open");
  // The access mode is a value within the flags and not a bit of its own (O_RDONLY is 0 on Linux),
  // so it is masked out before comparing.
  if ((flags & O_ACCMODE) == O_RDONLY) {
    Refuse(given, "descriptor " + std::to_string(descriptor) + " is open for reading only");
  }
  OutputPlace place;
  place.kind = OutputPlace::Kind::kDescriptor;
  place.given = given;
  place.descriptor = descriptor;
  return place;
}

}  // namespace

// "a/b.xml" gives "a", "/b.xml" gives "/" and "b.xml" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given no buffer, realpath allocates the result with malloc, so it must be released with free.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (real == nullptr) return std::nullopt;
  return std::string(real.get());
}

// Only the folder is resolved, so the file itself need not exist: "out.xml" and "./out.xml" get
// the same name. The root folder is left out of the sum to avoid "//out.xml".
std::optional<std::string> CanonicalName(const std::string& path) {
  const std::optional<std::string> folder = RealPath(FolderOf(path));
  if (!folder.has_value()) return std::nullopt;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return (*folder == "/" ? std::string() : *folder) + "/" + name;
}

// Existing files are compared by device and inode, so two hard links to one file are the same; new
// ones are compared by canonical name. Descriptors and streams do not count as the same file, even
// when they are equal.
bool SameFile(const OutputPlace& first, const OutputPlace& second) {
  if (first.kind != OutputPlace::Kind::kFile || second.kind != OutputPlace::Kind::kFile) {
    return false;
  }
  if (first.exists && second.exists) {
    return first.existing.st_dev == second.existing.st_dev &&
           first.existing.st_ino == second.existing.st_ino;
  }
  if (first.exists != second.exists) return false;
  const std::optional<std::string> name = CanonicalName(first.path);
  return name.has_value() && name == CanonicalName(second.path);
}

std::size_t LongestName(const std::string& folder) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 both for an error and for no limit; NAME_MAX stands in for either.
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

std::string ShownOutput(const std::string& given) {
  return given.empty() ? "standard output" : Quoted(given);
}

OutputPlace StandardOutputPlace() { return DescriptorPlace("", STDOUT_FILENO); }

OutputPlace DescriptorOutputPlace(int descriptor) {
  if (descriptor == STDOUT_FILENO) return StandardOutputPlace();
  return DescriptorPlace("/dev/fd/" + std::to_string(descriptor), descriptor);
}

OutputPlace ResolveOutput(const std::string& given) {
  if (given.find('\0') != std::string::npos) Refuse(given, "the name holds a NUL byte");
  std::string path = given;
  for (int hop = 0;; ++hop) {
    // Tested before lstat and again at each hop: /dev/stdout is commonly a link itself, and
    // following it would lose the descriptor. A user's own link to it is caught as well.
    if (const std::optional<int> descriptor = DescriptorNamed(path)) {
      return DescriptorPlace(given, *descriptor);
    }
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
      // A link whose target does not exist yet also ends here, with path already the target, so
      // the target is the file to be created.
      if (errno != ENOENT) Refuse(given, std::strerror(errno));
      break;  // a new file
    }
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISDIR(status.st_mode)) {
        Refuse(given, "it is a folder; give the name of a file inside it");
      }
      OutputPlace place;
      place.given = given;
      place.path = path;
      if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        place.kind = OutputPlace::Kind::kStream;
        return place;
      }
      if (!S_ISREG(status.st_mode)) {
        Refuse(given, "it is neither a file, a character device nor a FIFO");
      }
      if (::access(path.c_str(), W_OK) != 0) Refuse(given, std::strerror(errno));
      place.kind = OutputPlace::Kind::kFile;
      place.exists = true;
      place.existing = status;
      return place;
    }
    // 40 links are followed; the 41st is refused.
    if (hop == kMaxLinkHops) Refuse(given, std::strerror(ELOOP));
    // The link is followed: the file it names is the one written, and the
    // link stays.
    std::string target = ReadLink(path);
    if (target.empty()) Refuse(given, std::strerror(errno));
    // A relative target counts from the link's folder: "out/latest.xml" pointing to "a.xml" leads
    // to "out/a.xml".
    if (target[0] != '/') {
      const std::size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }

  // A new file: its folder must exist and the name must fit.
  const std::string folder = FolderOf(path);
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) Refuse(given, "folder " + Quoted(folder) + " does not exist");
    Refuse(given, "folder " + Quoted(folder) + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(status.st_mode)) Refuse(given, Quoted(folder) + " is not a folder");
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // An empty name is refused here: lstat reports ENOENT for it and its folder comes out as ".".
  if (name.empty() || name == "." || name == "..") {
    Refuse(given, "it names a folder; give the name of a file");
  }
  if (name.size() > LongestName(folder)) Refuse(given, std::strerror(ENAMETOOLONG));
  // path is the name after all links; exists and existing are left unset, as there is no file to
  // describe.
  OutputPlace place;
  place.kind = OutputPlace::Kind::kFile;
  place.given = given;
  place.path = path;
  return place;
}

}  // namespace vornet
