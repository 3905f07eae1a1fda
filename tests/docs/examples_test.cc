// The examples that the README, the guides, --help and the manual page show: every command
// line is one the tool accepts, and the quick start's document is the one
// the tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "docs/doc_text.h"
#include "tools/tool_runner.h"
#include "usage.h"

namespace vornet::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORNET_SOURCE_DIR;

// The words of a shell command as the shell splits them: quotes and
// backslashes as sh reads them, and nothing after a redirection, a pipe or
// a comment, which are the shell's and not the tool's.
std::vector<std::string> ShellWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == '\'') {
      const std::size_t end = command.find('\'', i + 1);
      word += command.substr(i + 1, end - i - 1);
      i = end;
      in_word = true;
    } else if (c == '"') {
      for (++i; i < command.size() && command[i] != '"'; ++i) {
        if (command[i] == '\\' && i + 1 < command.size()) ++i;
        word += command[i];
      }
      in_word = true;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (!in_word && (c == '>' || c == '|' || c == '#' || c == '<')) {
      break;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

struct Example {
  std::string where;
  std::string command;  // from "vornet" on, continuation lines joined
};

// A command that starts at "vornet " in a line, with the lines that a
// trailing backslash continues it into.
void AddCommand(const std::vector<std::string>& lines, std::size_t& i, std::size_t at,
                const std::string& where, std::vector<Example>& examples) {
  std::string command = lines[i].substr(at);
  while (!command.empty() && command.back() == '\\' && i + 1 < lines.size()) {
    command.pop_back();
    command += lines[++i];
  }
  examples.push_back({where, command});
}

// The commands of a Markdown file: the lines of its sh blocks that run the
// tool, and the code spans that start with "vornet export " or "vornet --".
std::vector<Example> MarkdownExamples(const fs::path& file) {
  std::vector<Example> examples;
  const std::string where = fs::relative(file, kSource).string();
  const std::vector<std::string> lines = vornet::testing::Lines(vornet::testing::ReadFile(file));
  bool in_sh = false;
  bool fenced = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("```")) {
      fenced = !fenced;
      in_sh = fenced && line == "```sh";
      continue;
    }
    if (in_sh) {
      for (const std::string prefix : {"vornet ", "~/.local/bin/vornet "}) {
        if (line.starts_with(prefix)) AddCommand(lines, i, 0, where, examples);
      }
      continue;
    }
    if (fenced) continue;
    for (std::size_t at = line.find("`vornet "); at != std::string::npos;
         at = line.find("`vornet ", at + 1)) {
      const std::size_t end = line.find('`', at + 1);
      const std::string span = line.substr(at + 1, end - at - 1);
      if (span.starts_with("vornet export ") || span.starts_with("vornet --")) {
        examples.push_back({where, span});
      }
    }
  }
  return examples;
}

// The example lines of vornet export --help, indented under their option;
// a note in parentheses after a wide gap is the text's, not the command's.
std::vector<Example> HelpExamples() {
  std::vector<Example> examples;
  std::vector<std::string> lines = vornet::testing::Lines(ExportHelp());
  for (std::string& line : lines) line = line.substr(0, line.find("   ("));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find_first_not_of(' ');
    if (at >= 4 && at != std::string::npos && lines[i].compare(at, 14, "vornet export ") == 0 &&
        lines[i].find("[options]") == std::string::npos) {
      AddCommand(lines, i, at, "vornet export --help", examples);
    }
  }
  return examples;
}

// The commands of the manual page's EXAMPLES, in its .nf blocks.
std::vector<Example> ManualExamples() {
  std::vector<Example> examples;
  std::vector<std::string> lines =
      vornet::testing::Lines(vornet::testing::ReadFile(kSource / "tools/vornet/vornet.1"));
  for (std::string& line : lines) line = vornet::testing::RoffText(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A command alone, or after the prompt of a session that shows its output.
    if (lines[i].starts_with("vornet export ") || lines[i].starts_with("$ vornet export ")) {
      AddCommand(lines, i, lines[i].find("vornet"), "the manual page's EXAMPLES", examples);
    }
  }
  return examples;
}

TEST(DocumentedExamples, EveryCommandIsOneTheToolAccepts) {
  std::vector<Example> examples = HelpExamples();
  const std::vector<Example> manual = ManualExamples();
  EXPECT_GE(manual.size(), 4u) << "the manual page's examples were not found";
  examples.insert(examples.end(), manual.begin(), manual.end());
  std::vector<fs::path> files = {kSource / "README.md"};
  for (const auto& entry : fs::directory_iterator(kSource / "docs")) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    const std::vector<Example> found = MarkdownExamples(file);
    examples.insert(examples.end(), found.begin(), found.end());
  }
  EXPECT_GT(examples.size(), 40u) << "the examples were not found";
  for (const Example& example : examples) {
    const std::vector<std::string> words = ShellWords(example.command);
    ASSERT_FALSE(words.empty());
    try {
      ParseCommandLine(std::vector<std::string>(words.begin() + 1, words.end()));
    } catch (const UsageError& error) {
      ADD_FAILURE() << example.where
                    << " shows a command that the tool refuses: " << example.command
                    << "\n  vornet: " << error.what();
    }
  }
}

TEST(DocumentedExamples, ShellWordsAsTheShellSplitsThem) {
  EXPECT_EQ(ShellWords("vornet export 'odbc:DSN=a;UID=b' \"x\\\"y\" a\\ b > out.xml"),
            (std::vector<std::string>{"vornet", "export", "odbc:DSN=a;UID=b", "x\"y", "a b"}));
  EXPECT_EQ(ShellWords("vornet export shop.db 'SELECT 1'   # a comment"),
            (std::vector<std::string>{"vornet", "export", "shop.db", "SELECT 1"}));
}

// The first lines of the document that the quick start writes, as the
// README shows them after "scripts/quickstart".
TEST(DocumentedExamples, QuickStartShowsTheDocumentTheToolWrites) {
  const std::string readme = vornet::testing::ReadFile(kSource / "README.md");
  const std::size_t block = readme.find("```xml\n", readme.find("scripts/quickstart\n"));
  ASSERT_NE(block, std::string::npos) << "README.md shows no document after the quick start";
  const std::size_t begin = block + 7;
  const std::string shown = readme.substr(begin, readme.find("```", begin) - begin);

  vornet::testing::TempDir dir;
  vornet::testing::CreateDatabase(dir / "sample.db",
                                  vornet::testing::ReadFile(kSource / "samples/sample.sql"));
  // The export that scripts/quickstart runs.
  const vornet::testing::ToolRun run = vornet::testing::RunTool(
      {"export", (dir / "sample.db").string(),
       "SELECT id, name, city, joined, vip, note FROM customer ORDER BY id", "--start-tag",
       "Customers", "--row-tag", "Customer", "--attribute", "source=sample"},
      dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string written;
  std::size_t lines = 0;
  for (const char c : run.out) {
    if (c == '\r') continue;
    written += c;
    if (c == '\n' &&
        ++lines == static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n'))) {
      break;
    }
  }
  EXPECT_EQ(shown, written) << "README.md's quick start shows another document than the tool's";
}

}  // namespace
}  // namespace vornet::tool
