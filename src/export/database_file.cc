#include "export/database_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "vornet/export/export_error.h"
#include "vornet/exporter/xml_errs.h"

namespace vornet {
namespace {

// SQLite's result code for a file it cannot open.
constexpr std::int32_t kCannotOpen = 14;

// The files SQLite keeps beside a database, by the suffix of their names.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

[[noreturn]] void RefuseDatabase(const std::string& path, const std::string& why) {
  throw ExportError(kCannotOpen, "cannot open database " + Quoted(path) + ": " + why,
                    ErrorCategory::kConnection);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool SameFile(const struct stat& status, dev_t device, ino_t inode) {
  return status.st_dev == device && status.st_ino == inode;
}

[[noreturn]] void RefuseOutput(const OutputPlace& output, const std::string& why) {
  throw ExportError(
      ERR_FILENAME_INVALID,
      "cannot write " + ShownOutput(output.given) + ": " + why + "; choose another output file",
      ErrorCategory::kUsage);
}

}  // namespace

DatabaseFile InspectDatabaseFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) RefuseDatabase(path, "the name holds a NUL byte");
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) RefuseDatabase(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) {
    RefuseDatabase(path, std::string("it is ") + KindOf(status.st_mode) + ", not a database file");
  }
  if (::access(path.c_str(), R_OK) != 0) RefuseDatabase(path, std::strerror(errno));
  return DatabaseFile{path, status.st_dev, status.st_ino};
}

void RefuseOutputOverDatabase(const OutputPlace& output, const DatabaseFile& database) {
  // The file the output would write, where it exists already.
  struct stat written;
  bool exists = false;
  if (output.kind == OutputPlace::Kind::kDescriptor) {
    exists = ::fstat(output.descriptor, &written) == 0;
  } else if (output.kind == OutputPlace::Kind::kFile && output.exists) {
    written = output.existing;
    exists = true;
  }
  if (exists && SameFile(written, database.device, database.inode)) {
    RefuseOutput(output, "it is the database being read");
  }

  // The companion files, by what they are if they exist and by name if they
  // do not yet (SQLite may create them while the export runs).
  std::optional<std::string> new_file;
  if (output.kind == OutputPlace::Kind::kFile && !output.exists) {
    new_file = CanonicalName(output.path);
  }
  const std::optional<std::string> real_database = RealPath(database.path);
  for (const char* suffix : kCompanionSuffixes) {
    const std::string companion = database.path + suffix;
    struct stat status;
    bool same = exists && ::stat(companion.c_str(), &status) == 0 &&
                SameFile(written, status.st_dev, status.st_ino);
    if (new_file.has_value()) {
      same = same || new_file == CanonicalName(companion) ||
             (real_database.has_value() && *new_file == *real_database + suffix);
    }
    if (same) RefuseOutput(output, "it is the database's companion file " + Quoted(companion));
  }
}

}  // namespace vornet
