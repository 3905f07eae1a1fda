// The checks an export makes on a SQLite database file before it runs
// anything: that it is a regular file that can be read (a FIFO would block
// the open, a device is no database), and that the output does not overwrite
// it or the files SQLite keeps beside it.
#ifndef VORNET_EXPORT_DATABASE_FILE_H_
#define VORNET_EXPORT_DATABASE_FILE_H_

#include <sys/types.h>

#include <string>

#include "vornet/export/output_path.h"

namespace vornet {

struct DatabaseFile {
  std::string path;  // as given
  dev_t device = 0;
  ino_t inode = 0;
};

// Raises ExportError 14 (the database's "unable to open database file"),
// naming the file and the reason, when path is missing, unreadable or not a
// regular file.
DatabaseFile InspectDatabaseFile(const std::string& path);

// Raises ExportError 30040 when the output is the database itself, reached by
// any name, or its write-ahead log, shared-memory or rollback journal file.
void RefuseOutputOverDatabase(const OutputPlace& output, const DatabaseFile& database);

}  // namespace vornet

#endif  // VORNET_EXPORT_DATABASE_FILE_H_
