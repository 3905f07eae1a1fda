// A builder with a sink attached hands on the same text it would hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

// Collects what it is given; raises Disk full once it has taken limit units.
class CollectingSink : public TextSink {
 public:
  void Write(const char16_t* text, std::size_t length) override {
    if (text_.size() + length > limit_) throw RuntimeError(kDiskFull);
    ++writes_;
    text_.append(text, length);
    // While a long piece is written, how much the builder holds.
    if (builder_ != nullptr && length >= clsVornet::kDirectCharacters) {
      held_during_long_write_ = builder_->XML().size();
    }
  }
  const clsVornet* builder_ = nullptr;
  std::size_t held_during_long_write_ = 0;
  Text text_;
  std::size_t writes_ = 0;
  std::size_t limit_ = static_cast<std::size_t>(-1);
};

// Rows of an id and a text, one of them longer than the builder keeps.
std::shared_ptr<MemoryRecordset> Rows(int count, std::size_t long_row) {
  auto recordset = std::make_shared<MemoryRecordset>();
  recordset->AppendField(u"id", adInteger);
  recordset->AppendField(u"text", adVarWChar);
  for (int i = 0; i < count; ++i) {
    Text text = i == static_cast<int>(long_row)
                    ? Text(clsVornet::kDirectCharacters, u'x') + u"]]>" + Text(5, u'y') + u"]]>"
                    : u"row ]]> " + Text(static_cast<std::size_t>(i % 100), u'z');
    recordset->AddRow({Value::FromInteger(i), Value::FromText(std::move(text))});
  }
  return recordset;
}

// The forms of a field line: plain or wrapped, without or with markup.
struct LineCase {
  const char* label;
  Boolean cdata;
  bool markup;
};
constexpr LineCase kLineCases[] = {
    {"plain", False, false},
    {"cdata", True, false},
    {"markup", False, true},
    {"markup, cdata", True, true},
};

TEST(Streaming, SinkGetsTheDocumentThatXmlWouldHold) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.label);
    auto held = Rows(60000, 30000), streamed = Rows(60000, 30000);
    clsVornet whole, builder;
    for (clsVornet* b : {&whole, &builder}) {
      if (c.markup) b->Markup({.well_formed = true});
      b->CData(c.cdata);
      b->AddAttribute(u"a", u"1");
    }
    whole.CurrentRecordset(held);
    whole.AddRecordset(u"S", u"R", True);
    whole.TagStart(u"open");

    builder.CurrentRecordset(streamed);
    CollectingSink sink;
    sink.builder_ = &builder;
    builder.AttachSink(sink);
    builder.AddRecordset(u"S", u"R", True);
    builder.TagStart(u"open");
    // Handed on by size, in more than a few pieces, the body never holding
    // much more than the bound, the long value not at all.
    EXPECT_GT(sink.writes_, 10u);
    EXPECT_GT(sink.held_during_long_write_, 0u);
    EXPECT_LT(sink.held_during_long_write_, 100u);
    EXPECT_LT(Body(builder).size(), clsVornet::kStreamCharacters);
    builder.DetachSink();
    EXPECT_EQ(sink.text_, Text(whole.PersistedDeclarationLine()) +
                              Text(whole.XML().substr(clsVornet::DeclarationLine().size())));
    EXPECT_EQ(builder.XML(), clsVornet::DeclarationLine());
  }
}

// A text of three million units with, around every boundary where a
// writer could cut it, a surrogate pair, a CDATA end, a run of "]", markup,
// a CR and a character XML cannot carry.
Text LongTextWithSpecialsAtEveryCut() {
  Text text(3 * clsVornet::kDirectCharacters, u'x');
  const std::u16string_view specials[] = {u"\U0001F600", u"]]>", u"]]]]>", u"&<>", u"\r\n", u"\x01",
                                          u"]", u"]]", u"\xD800"};
  std::size_t kind = 0;
  for (std::size_t cut = TextBuffer::kPieceUnits; cut + 8 < text.size();
       cut += TextBuffer::kPieceUnits) {
    for (std::size_t before = 1; before <= 3; ++before, ++kind) {
      const std::u16string_view special = specials[kind % std::size(specials)];
      text.replace(cut - before, special.size(), special);
    }
  }
  return text;
}

TEST(Streaming, ALongValueGoesOutInPiecesAsTheWholeLineWouldHaveIt) {
  const Text text = LongTextWithSpecialsAtEveryCut();
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.label);
    const auto rows = [&] {
      auto recordset = std::make_shared<MemoryRecordset>();
      recordset->AppendField(u"a b", adVarWChar);
      recordset->AddRow({Value::FromText(text)});
      recordset->AddRow({Value::FromText(u"short")});
      return recordset;
    };
    clsVornet whole, builder;
    for (clsVornet* b : {&whole, &builder}) {
      if (c.markup) b->Markup({.well_formed = true});
      b->CData(c.cdata);
    }
    whole.CurrentRecordset(rows());
    whole.AddRecordset(u"S", u"R");
    builder.CurrentRecordset(rows());
    // Records the longest piece it is given.
    struct PieceSink : CollectingSink {
      void Write(const char16_t* text, std::size_t length) override {
        longest = std::max(longest, length);
        CollectingSink::Write(text, length);
      }
      std::size_t longest = 0;
    } sink;
    builder.AttachSink(sink);
    builder.AddRecordset(u"S", u"R");
    builder.DetachSink();
    EXPECT_TRUE(sink.text_ == Text(whole.PersistedDeclarationLine()) +
                                  Text(whole.XML().substr(clsVornet::DeclarationLine().size())));
    // The value was never held whole: no piece is much longer than a spill.
    EXPECT_LT(sink.longest, TextBuffer::kSpillUnits + 4 * TextBuffer::kPieceUnits);
    EXPECT_EQ(builder.InvalidCharacters().count, whole.InvalidCharacters().count);
  }
}

TEST(Streaming, XmlAndClearSeeOnlyWhatIsNotHandedOn) {
  clsVornet builder;
  builder.AddDisconnectedField(u"before", Value::FromInteger(1));
  CollectingSink sink;
  builder.AttachSink(sink);
  EXPECT_EQ(sink.text_, Text(clsVornet::DeclarationLine()) + u"<before>1</before>\r\n");
  builder.AddDisconnectedField(u"kept", Value::FromInteger(2));
  EXPECT_EQ(Body(builder), u"<kept>2</kept>\r\n");
  builder.Clear();
  builder.AddDisconnectedField(u"after", Value::FromInteger(3));
  builder.DetachSink();
  EXPECT_EQ(sink.text_,
            Text(clsVornet::DeclarationLine()) + u"<before>1</before>\r\n<after>3</after>\r\n");
}

TEST(Streaming, SinkErrorsAreNeverAbsorbed) {
  // A field long enough to go to the sink directly, written through the
  // single-record AddField, which absorbs the field's own errors.
  auto recordset = Rows(1, 0);
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  CollectingSink sink;
  sink.limit_ = 100;
  builder.AttachSink(sink);
  EXPECT_EQ(ErrorOf([&] { builder.AddField(u"text"); }), RuntimeError(kDiskFull));
  // A sink error from a call that absorbs nothing leaves the next field's
  // own error absorbed as ever.
  EXPECT_EQ(ErrorOf([&] {
              builder.AddDisconnectedField(
                  u"long", Value::FromText(Text(clsVornet::kDirectCharacters + 1, u'x')));
            }),
            RuntimeError(kDiskFull));
  sink.limit_ = static_cast<std::size_t>(-1);
  EXPECT_EQ(builder.AddField(u"missing"), False);
}

TEST(Streaming, RowCallbackCountsRows) {
  clsVornet builder;
  builder.CurrentRecordset(ThreePeople());
  std::vector<std::int64_t> counts;
  builder.SetRowCallback([&counts](std::int64_t rows) { counts.push_back(rows); });
  builder.AddRecordset(u"S", u"R");
  EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace vornet::testing
