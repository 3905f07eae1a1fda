// Every relative link of the front page and the guides leads somewhere: to a
// file of the tree and, when it names a heading (#name), to a heading of
// that file, under the name a Markdown renderer gives it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORNET_SOURCE_DIR;

// Guides that other branches of the tree add. A link to one of them is
// checked once the file exists; until then it may point ahead.
const std::set<std::string> kGuidesStillToCome = {
    "docs/library-export.md", "docs/security.md", "docs/postgresql.md", "docs/mariadb.md",
    "docs/odbc.md",           "docs/sqlite.md",   "docs/install.md",
};

// The anchor of a heading: lower case, punctuation dropped, each space a
// dash, and "-1", "-2", ... after a name already taken.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

struct Markdown {
  std::set<std::string> anchors;
  std::vector<std::string> links;  // the targets, as written
};

// Headings and link targets outside code: fenced blocks and `spans` are left
// out, since they show text rather than link it.
Markdown Read(const fs::path& file) {
  Markdown markdown;
  std::map<std::string, int> taken;
  std::istringstream lines(vornet::testing::ReadFile(file));
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced) continue;
    if (line.rfind('#', 0) == 0) {
      const std::size_t text = line.find_first_not_of('#');
      const std::string anchor = Anchor(line.substr(line.find_first_not_of(" ", text)));
      const int seen = taken[anchor]++;
      markdown.anchors.insert(seen == 0 ? anchor : anchor + "-" + std::to_string(seen));
    }
    bool in_code = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`') in_code = !in_code;
      if (in_code || line.compare(i, 2, "](") != 0) continue;
      const std::size_t end = line.find_first_of(") ", i + 2);
      markdown.links.push_back(line.substr(i + 2, end - i - 2));
    }
  }
  return markdown;
}

std::vector<fs::path> Documents() {
  std::vector<fs::path> documents = {kSource / "README.md", kSource / "bench/README.md"};
  for (const auto& entry : fs::directory_iterator(kSource / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  return documents;
}

TEST(DocumentationLinks, EveryRelativeLinkResolves) {
  int checked = 0;
  for (const fs::path& document : Documents()) {
    SCOPED_TRACE(fs::relative(document, kSource).string());
    ASSERT_TRUE(fs::exists(document));
    const Markdown markdown = Read(document);
    for (const std::string& link : markdown.links) {
      if (link.find("://") != std::string::npos || link.rfind("mailto:", 0) == 0) continue;
      const std::size_t hash = link.find('#');
      const std::string path = link.substr(0, hash);
      const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
      const fs::path target =
          path.empty() ? document : (document.parent_path() / path).lexically_normal();
      const std::string from_root = fs::relative(target, kSource).generic_string();
      ++checked;
      if (!fs::exists(target)) {
        EXPECT_TRUE(kGuidesStillToCome.contains(from_root))
            << "the link (" << link << ") leads to " << from_root << ", which does not exist";
        continue;
      }
      if (anchor.empty()) continue;
      EXPECT_EQ(target.extension(), ".md") << "the link (" << link << ") names a heading";
      EXPECT_TRUE(Read(target).anchors.contains(anchor))
          << "the link (" << link << ") names a heading that " << from_root << " does not have";
    }
  }
  EXPECT_GT(checked, 20) << "the links were not read";
}

TEST(DocumentationLinks, AnchorsAreTheRenderersNames) {
  EXPECT_EQ(Anchor("The command-line tool: `vornet export`"),
            "the-command-line-tool-vornet-export");
  EXPECT_EQ(Anchor("MariaDB and MySQL"), "mariadb-and-mysql");
  EXPECT_EQ(Anchor("Value forms and the schema"), "value-forms-and-the-schema");
}

}  // namespace
