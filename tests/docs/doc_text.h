// Reading the documentation as text: its lines, and roff as plain text.
#ifndef VORNET_TESTS_DOCS_DOC_TEXT_H_
#define VORNET_TESTS_DOCS_DOC_TEXT_H_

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

// A line of roff as text: the font macros' arguments joined (.B and .I with
// spaces, the alternating ones without), font changes dropped, the escapes
// that the page uses read as their characters.
inline std::string RoffText(const std::string& line) {
  std::string text = line;
  bool joined = true;
  if (line.starts_with(".")) {
    const std::size_t space = line.find(' ');
    const std::string macro = line.substr(0, space);
    if (macro != ".B" && macro != ".I" && macro != ".BR" && macro != ".BI" && macro != ".IR" &&
        macro != ".RB" && macro != ".IB" && macro != ".RI") {
      return "";
    }
    joined = macro.size() == 2;
    std::vector<std::string> arguments;
    std::string argument;
    bool quoted = false;
    for (std::size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size();
         ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        if (!argument.empty()) arguments.push_back(argument);
        argument.clear();
      } else {
        argument += c;
      }
    }
    if (!argument.empty()) arguments.push_back(argument);
    text.clear();
    for (const std::string& part : arguments) {
      if (joined && !text.empty()) text += ' ';
      text += part;
    }
  }
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'f') {
      ++i;  // \fB, \fI, \fR
    } else if (next == '(' && i + 2 < text.size()) {
      const std::string name = text.substr(i + 1, 2);
      plain += name == "dq" ? "\"" : name == "aq" ? "'" : "";
      i += 2;
    } else if (next == '-' || next == 'e') {
      plain += next == '-' ? '-' : '\\';
    }  // \& and the rest stand for nothing here
  }
  return plain;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_DOCS_DOC_TEXT_H_
