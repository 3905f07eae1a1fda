// A long value read from SQLite goes to an attached sink in pieces, as the
// source's UTF-8 and bytes are decoded, with the bytes of the document that
// the builder would hold whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sqlite/sqlite_fixture.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::TempDir;

class LongestPieceSink : public TextSink {
 public:
  void Write(const char16_t* text, std::size_t length) override {
    longest = std::max(longest, length);
    written.append(text, length);
  }
  Text written;
  std::size_t longest = 0;
};

TEST(SqliteLongValue, GoesOutInPiecesAsTheWholeDocumentHasIt) {
  TempDir dir;
  const std::string path = (dir / "long.db").string();
  testing::CreateLongValueTable(path);
  struct Case {
    const char* label;
    bool markup;
    Boolean cdata;
    ValueForm form;
  };
  const Case cases[] = {
      {"classic", false, False, ValueForm::kClassic},
      {"markup", true, False, ValueForm::kClassic},
      {"markup, cdata, xsd values", true, True, ValueForm::kXsd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet whole, streamed;
    for (clsVornet* builder : {&whole, &streamed}) {
      if (c.markup) builder->Markup({.well_formed = true});
      builder->CData(c.cdata);
      builder->SetValueForm(c.form);
      builder->SetOutputCodePage(kCodePageUtf8);
      builder->CurrentRecordset(
          std::make_shared<SqliteRecordset>(path, "SELECT * FROM t ORDER BY id"));
    }
    whole.AddRecordset(u"t", u"row");
    LongestPieceSink sink;
    streamed.AttachSink(sink);
    streamed.AddRecordset(u"t", u"row");
    streamed.DetachSink();
    EXPECT_TRUE(sink.written == whole.XML());
    EXPECT_LT(sink.longest, TextBuffer::kSpillUnits + 4 * TextBuffer::kPieceUnits);
    EXPECT_EQ(streamed.InvalidCharacters().count, whole.InvalidCharacters().count);
  }
}

}  // namespace
}  // namespace vornet
