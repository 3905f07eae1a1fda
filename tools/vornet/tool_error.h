// ToolError is a failure of the tool itself that names what it is about (a
// file, a folder, the query), printed as "vornet: error N: message". The
// number is the one the library would give for the same failure, so scripts
// that test it keep working; the message carries the file names as bytes,
// exactly as they were given.
#ifndef VORNET_TOOLS_VORNET_TOOL_ERROR_H_
#define VORNET_TOOLS_VORNET_TOOL_ERROR_H_

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vornet::tool {

class ToolError : public std::runtime_error {
 public:
  ToolError(std::int32_t number, const std::string& message)
      : std::runtime_error(message), number_(number) {}

  std::int32_t Number() const { return number_; }

 private:
  std::int32_t number_;
};

// 'name' in quotes, as error lines show a file name.
inline std::string Quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_TOOL_ERROR_H_
