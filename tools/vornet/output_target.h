// OutputTarget is where the tool's bytes go, as a byte sink: standard
// output, or a file
// that is written under a temporary name in the same folder and renamed over
// the file only when the whole document is written. An export that fails, or
// is interrupted, leaves an existing file as it was and no partial file.
#ifndef VORNET_TOOLS_VORNET_OUTPUT_TARGET_H_
#define VORNET_TOOLS_VORNET_OUTPUT_TARGET_H_

#include <cstddef>
#include <string>

#include "runtime/sink.h"

namespace vornet::tool {

class OutputTarget final : public ByteSink {
 public:
  static OutputTarget StandardOutput();

  // Creates the temporary file beside path. Raises ERR_FILENAME_INVALID, as
  // the builder does for a file it cannot open, when path names a folder or
  // a file that cannot be written, or its folder does not take a new file.
  static OutputTarget File(const std::string& path);

  OutputTarget(OutputTarget&& other) noexcept;
  OutputTarget& operator=(OutputTarget&&) = delete;

  // Removes the temporary file unless Commit succeeded.
  ~OutputTarget() override;

  // Writes the bytes whole. Raises 61 "Disk full" or 57 "Device I/O
  // error", as file output does.
  void Write(const char* data, std::size_t size) override;

  // Closes the file and puts it in place of the target; nothing for standard
  // output. Raises as Write does, or std::runtime_error when the rename fails.
  void Commit();

 private:
  OutputTarget(int descriptor, std::string path, std::string temporary_path, unsigned mode)
      : descriptor_(descriptor),
        path_(std::move(path)),
        temporary_path_(std::move(temporary_path)),
        mode_(mode) {}

  int descriptor_;              // -1 once closed; 1 for standard output
  std::string path_;            // "" for standard output
  std::string temporary_path_;  // "" for standard output and once renamed
  unsigned mode_;               // the permissions the finished file gets
};

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_OUTPUT_TARGET_H_
