// The tool's options are described three times: in `vornet export --help`,
// in the manual page and in the tool guide. Each text is read here into a
// list of options (names, argument, default) and the three are compared
// with each other and with what the parser accepts, so that an option added
// to one text and not the others fails with a message naming the option and
// the text it is missing from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "common/temp_dir.h"
#include "docs/doc_text.h"
#include "usage.h"

namespace vornet::tool {
namespace {

struct DocumentedOption {
  std::vector<std::string> names;  // as written: "-o", "--output"
  std::string argument;            // "FILE"; empty for a flag
  std::string default_value;       // the first word of the default; empty for none
};

// The options of one text, by their long name (or their only name).
using OptionList = std::map<std::string, DocumentedOption>;

struct DocumentedText {
  std::string title;  // names the text and its file in failure messages
  OptionList options;
};

std::string Trim(std::string_view text) {
  const auto not_space = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
  const auto begin = std::find_if(text.begin(), text.end(), not_space);
  const auto end = std::find_if(text.rbegin(), text.rend(), not_space).base();
  return begin < end ? std::string(begin, end) : std::string();
}

// One word of a default as the texts quote it: without backticks, quotes and
// the punctuation that follows it in a sentence.
std::string Word(std::string_view text) {
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',' || c == ')' ||
        c == '(') {
      break;
    }
    if (c != '`' && c != '"') word += c;
  }
  while (!word.empty() && (word.back() == '.' || word.back() == ':')) word.pop_back();
  return word;
}

// The default that a description states: "(default X", "(default: X" or
// "; default X", and "X (default" or "X (the default". Other uses of the
// word state none ("what the library writes by default").
std::string DefaultIn(std::string_view description) {
  for (std::size_t at = description.find("default"); at != std::string_view::npos;
       at = description.find("default", at + 1)) {
    const std::string_view before = description.substr(0, at);
    const bool opens = before.ends_with("(") || before.ends_with("(the ");
    if (!opens && !before.ends_with("; ") && !Trim(before).empty()) continue;
    std::string_view after = description.substr(at + 7);
    while (!after.empty() && (after.front() == ':' || after.front() == ' ')) {
      after.remove_prefix(1);
    }
    if (std::string word = Word(after); !word.empty()) return word;
    if (!opens) continue;
    const std::string value = Trim(before.substr(0, before.find_last_of('(')));
    return Word(value.substr(value.find_last_of(' ') + 1));  // npos + 1: the whole
  }
  return "";
}

// "-o, --output FILE" or "--number-rows": the names, then the argument.
DocumentedOption ParseHead(std::string_view head) {
  DocumentedOption option;
  std::string rest = Trim(head);
  for (;;) {
    const std::size_t comma = rest.find(", ");
    if (comma == std::string::npos) break;
    option.names.push_back(rest.substr(0, comma));
    rest = rest.substr(comma + 2);
  }
  const std::size_t space = rest.find(' ');
  option.names.push_back(rest.substr(0, space));
  if (space != std::string::npos) option.argument = Trim(rest.substr(space + 1));
  return option;
}

void Add(DocumentedOption option, const std::string& description, OptionList& options) {
  option.default_value = DefaultIn(description);
  const std::string key = option.names.back();
  options.emplace(key, std::move(option));
}

// vornet export --help: lines "  -o, --output FILE     description", the
// description going on in the lines indented further; and the commands of
// vornet --help that are options of their own ("vornet --version").
OptionList HelpOptions() {
  OptionList options;
  const std::vector<std::string> lines = vornet::testing::Lines(ExportHelp());
  bool in_options = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    in_options = in_options || line.starts_with("Options");
    if (!in_options || !line.starts_with("  -")) continue;
    const std::size_t gap = line.find("  ", 2);
    std::string description = gap == std::string::npos ? "" : line.substr(gap);
    for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("    "); ++j) {
      description += ' ';
      description += Trim(lines[j]);
    }
    Add(ParseHead(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2)),
        description, options);
  }
  for (const std::string& line : vornet::testing::Lines(GeneralHelp())) {
    const std::size_t at = line.find("vornet --");
    if (at == std::string::npos) continue;
    DocumentedOption option = ParseHead(line.substr(at + 7, line.find(' ', at + 7) - at - 7));
    if (!options.contains(option.names.back())) Add(option, "", options);
  }
  return options;
}

// The manual page's OPTIONS section: each .TP is followed by the option's
// line, then its description up to the next .TP.
OptionList ManualOptions(const std::string& page) {
  OptionList options;
  const std::vector<std::string> lines = vornet::testing::Lines(page);
  auto line = std::find(lines.begin(), lines.end(), ".SH OPTIONS");
  while (line != lines.end() && ++line != lines.end() && !line->starts_with(".SH")) {
    if (*line != ".TP" || line + 1 == lines.end()) continue;
    const std::string head = vornet::testing::RoffText(*++line);
    std::string description;
    while (line + 1 != lines.end() && *(line + 1) != ".TP" && !(line + 1)->starts_with(".SH")) {
      description += ' ';
      description += vornet::testing::RoffText(*++line);
    }
    Add(ParseHead(head), description, options);
  }
  return options;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|' && row[i - 1] != '\\') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The guide's table under "## Options": | `-o`, `--output FILE` | default | ...
OptionList GuideOptions(const std::string& guide) {
  OptionList options;
  bool in_section = false;
  for (const std::string& line : vornet::testing::Lines(guide)) {
    if (line.starts_with("## ")) in_section = line == "## Options";
    if (!in_section || !line.starts_with("| `-")) continue;
    const std::vector<std::string> cells = Cells(line);
    std::string head;
    for (char c : cells.at(0)) {
      if (c != '`') head += c;
    }
    DocumentedOption option = ParseHead(head);
    option.default_value = Word(cells.size() > 1 ? cells[1] : "");
    options.emplace(option.names.back(), option);
  }
  return options;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text.empty() ? "(none)" : text;
}

// What the parser makes of the option alone: "value" when it asks for one,
// "flag" when it takes it without, "unknown" when it does not know it.
std::string ParserView(const std::string& name) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"export", name}, std::vector<std::string>{name}}) {
    try {
      ParseCommandLine(arguments);
      return "flag";
    } catch (const UsageError& error) {
      const std::string what = error.what();
      if (what.find("needs a value") != std::string::npos) return "value";
      if (what.find("unknown option") == std::string::npos) return "flag";
    }
  }
  return "unknown";
}

class ToolOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    texts_ = {
        {"--help (tools/vornet/usage.cc)", HelpOptions()},
        {"the manual page (tools/vornet/vornet.1)",
         ManualOptions(vornet::testing::ReadFile(VORNET_SOURCE_DIR "/tools/vornet/vornet.1"))},
        {"the tool guide (docs/tool.md, the table under \"## Options\")",
         GuideOptions(vornet::testing::ReadFile(VORNET_SOURCE_DIR "/docs/tool.md"))},
    };
    for (const DocumentedText& text : texts_) {
      for (const auto& [name, option] : text.options) names_.insert(name);
    }
  }

  // One line per text: "--help (...): FILE".
  template <typename Field>
  std::string EachText(const std::string& name, Field field) const {
    std::string lines;
    for (const DocumentedText& text : texts_) {
      lines += "\n  ";
      lines += text.title;
      lines += ": ";
      lines += field(text.options.at(name));
    }
    return lines;
  }

  std::vector<DocumentedText> texts_;
  std::set<std::string> names_;
};

TEST_F(ToolOptions, EveryTextNamesEveryOption) {
  for (const DocumentedText& text : texts_) {
    EXPECT_GE(text.options.size(), 15u)
        << text.title << " was not read: found " << text.options.size() << " options";
  }
  for (const std::string& name : names_) {
    std::vector<std::string> in;
    for (const DocumentedText& text : texts_) {
      if (text.options.contains(name)) in.push_back(text.title);
    }
    for (const DocumentedText& text : texts_) {
      EXPECT_TRUE(text.options.contains(name))
          << "option " << name << " is missing from " << text.title << "; it is in " << Join(in);
    }
  }
}

TEST_F(ToolOptions, TheTextsAgreeOnNamesArgumentsAndDefaults) {
  for (const std::string& name : names_) {
    if (!std::all_of(texts_.begin(), texts_.end(),
                     [&](const DocumentedText& text) { return text.options.contains(name); })) {
      continue;  // reported by EveryTextNamesEveryOption
    }
    const DocumentedOption& first = texts_[0].options.at(name);
    for (const DocumentedText& text : texts_) {
      const DocumentedOption& option = text.options.at(name);
      EXPECT_EQ(option.names, first.names)
          << "option " << name << " has other names in " << text.title << ":"
          << EachText(name, [](const DocumentedOption& o) { return Join(o.names); });
      EXPECT_EQ(option.argument, first.argument)
          << "option " << name << " has another argument name in " << text.title << ":"
          << EachText(name, [](const DocumentedOption& o) {
               return o.argument.empty() ? std::string("(none)") : o.argument;
             });
      EXPECT_EQ(option.default_value, first.default_value)
          << "option " << name << " has another default in " << text.title << ":"
          << EachText(name, [](const DocumentedOption& o) {
               return o.default_value.empty() ? std::string("(none)") : o.default_value;
             });
    }
  }
}

TEST_F(ToolOptions, TheParserTakesEachOptionAsDocumented) {
  for (const std::string& name : names_) {
    for (const DocumentedText& text : texts_) {
      const auto option = text.options.find(name);
      if (option == text.options.end()) continue;
      for (const std::string& alias : option->second.names) {
        const std::string parsed = ParserView(alias);
        EXPECT_NE(parsed, "unknown")
            << text.title << " names " << alias << ", which the tool does not know";
        if (parsed == "unknown") continue;
        EXPECT_EQ(parsed == "value", !option->second.argument.empty())
            << text.title << " shows " << alias
            << (option->second.argument.empty() ? " without" : " with") << " an argument, and "
            << "the parser " << (parsed == "value" ? "asks for a value" : "takes it alone");
      }
    }
  }
}

// The reading of the texts themselves, on the forms they use.
TEST(ToolOptionsReading, DefaultsAndHeadsInEachForm) {
  const struct {
    const char* description;
    const char* expected;
  } kDefaults[] = {
      {"the start element (default Recordset; \"\" for none)", "Recordset"},
      {"(default: standard output)", "standard"},
      {" utf-8 (default) or windows-1252", "utf-8"},
      {" utf-8 (the default) or windows-1252", "utf-8"},
      {"wait (default 5000; 0 fails at once)", "5000"},
      {"names as they are (what the library writes by default)", ""},
      {"Names as they are: what the library writes by default.", ""},
      {"by default the tool waits; (default 30)", "30"},
      {"The start element; default Recordset, and", "Recordset"},
      {"no progress line", ""},
  };
  for (const auto& row : kDefaults) {
    SCOPED_TRACE(row.description);
    EXPECT_EQ(DefaultIn(row.description), row.expected);
  }
  const DocumentedOption output = ParseHead("-o, --output FILE");
  EXPECT_EQ(output.names, (std::vector<std::string>{"-o", "--output"}));
  EXPECT_EQ(output.argument, "FILE");
  EXPECT_EQ(vornet::testing::RoffText(".BR \\-o \", \" \\-\\-output \" \\fIFILE\\fR\""),
            "-o, --output FILE");
  EXPECT_EQ(vornet::testing::RoffText(".BI \\-\\-attribute \" NAME=VALUE\""),
            "--attribute NAME=VALUE");
}

}  // namespace
}  // namespace vornet::tool
