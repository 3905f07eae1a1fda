// The lines of a text, for the tests that read the documentation.
#ifndef VORNET_TESTS_DOCS_TEXT_LINES_H_
#define VORNET_TESTS_DOCS_TEXT_LINES_H_

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vornet::testing {

// The lines without their line ends; a last line without one counts too.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream stream{std::string(text)};
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_DOCS_TEXT_LINES_H_
