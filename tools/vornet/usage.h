// The texts that the vornet tool prints for --help and for bad usage.
#ifndef VORNET_TOOLS_VORNET_USAGE_H_
#define VORNET_TOOLS_VORNET_USAGE_H_

#include <string_view>

namespace vornet::tool {

// The synopsis, printed after a usage error.
std::string_view ShortUsage();

// vornet --help: the commands and where to read more.
std::string_view GeneralHelp();

// vornet export --help: every option with an example.
std::string_view ExportHelp();

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_USAGE_H_
