// Random recordsets through the markup mode: every document parses, and
// parsing with name decoding gives back the recordset exactly.
#include <gtest/gtest.h>

#include <random>

#include "exporter/blank_text.h"
#include "exporter/builder_fixture.h"
#include "markup/markup_fixture.h"

namespace vornet::testing {
namespace {

// Code units drawn with weight on the ones that need work.
char16_t RandomUnit(std::mt19937& random) {
  // The units "_", "x" and "0" help to form names that look like an encoded character already.
  // 0xD83D and 0xDE00 make a pair when drawn in that order and are lone surrogates otherwise.
  // 0xFFFD is valid in XML, so it must pass through without being counted as a replacement.
  static constexpr char16_t kInteresting[] = {
      u'&',   u'<',   u'>',   u'\'',  u'"',   u'\r',  u'\n',  u'\t',  u' ',   u']',
      u':',   u'_',   u'x',   u'0',   u'-',   u'.',   0x0001, 0x001F, 0x0085, 0x00E9,
      0x20AC, 0x4E2D, 0xFFFE, 0xFFFF, 0xFFFD, 0xD800, 0xDFFF, 0xD83D, 0xDE00};
  switch (random() % 4) {
    case 0:
      return kInteresting[random() % std::size(kInteresting)];
    case 1:
      return static_cast<char16_t>(u'a' + random() % 26);
    case 2:
      return static_cast<char16_t>(random() % 0x80);
    default:
      // Covers the whole 16-bit range, surrogates included, so lone ones also turn up here.
      return static_cast<char16_t>(random() % 0x10000);
  }
}

// The length is 0 to max_length steps, not units: a step that adds the emoji adds two units, so a
// limit of 12 can give up to 24.
Text RandomText(std::mt19937& random, std::size_t max_length) {
  Text text;
  const std::size_t length = random() % (max_length + 1);
  for (std::size_t i = 0; i < length; ++i) {
    if (random() % 8 == 0) {
      text += u"😀";  // a proper pair now and then
    } else {
      text += RandomUnit(random);
    }
  }
  return text;
}

Value RandomValue(std::mt19937& random) {
  switch (random() % 12) {
    case 0:
      return Value::Null();
    case 1:
      // Ranges from -1073741824 to 3221225471, so negative values and values beyond a signed
      // 32-bit integer both occur.
      return Value::FromInteger(static_cast<std::int64_t>(random()) - (1 << 30));
    case 2:
      return Value::FromDouble(std::uniform_real_distribution<double>(-1e6, 1e6)(random));
    case 3:
      return Value::FromCurrency(static_cast<std::int64_t>(random()));
    case 4:
      // A day number from 40000 to 49999 plus a whole number of seconds as a fraction of a day.
      return Value::FromDate(40000.0 + static_cast<double>(random() % 10000) +
                             static_cast<double>(random() % 86400) / 86400.0);
    case 5:
      return Value::FromBoolean(random() % 2 == 0);
    case 6:
      return Value::FromBytes({static_cast<std::uint8_t>(random()), 0, 255});
    case 7:
      return Value::FromSingle(std::uniform_real_distribution<float>(-1e4f, 1e4f)(random));
    case 8:
      // The members in braces are evaluated from left to right, so the draws happen in a fixed
      // order and the seed gives the same decimal again.
      return Value::FromDecimal({.high = static_cast<std::uint32_t>(random() % 4),
                                 .low = random(),
                                 .scale = static_cast<std::uint8_t>(random() % 29),
                                 .negative = random() % 2 == 0});
    case 9:
      return Value();  // Empty
    default:
      return Value::FromText(RandomText(random, 12));
  }
}

// Text, Null and the remaining kinds share adVariant, so a column that starts with one of them is
// not declared as text.
std::int32_t TypeOf(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return adBigInt;
    case Value::Kind::kDouble:
      return adDouble;
    case Value::Kind::kBytes:
      return adLongVarBinary;
    default:
      return adVariant;
  }
}

TEST_F(MarkupTest, RandomRecordsetsComeBackExactly) {
  constexpr std::uint32_t kSeed = 20261222;
  constexpr int kRecordsets = 10000;
  // One generator serves the whole run, so recordset n depends on the draws before it: to see a
  // failure again, run from the start. Adding, removing or moving a draw changes the recordsets
  // that follow.
  std::mt19937 random(kSeed);
  for (int iteration = 0; iteration < kRecordsets; ++iteration) {
    SCOPED_TRACE(::testing::Message() << "seed " << kSeed << ", recordset " << iteration);
    SetAnsiCodePage(random() % 2 == 0 ? kCodePageUtf8 : kCodePageWindows1252);
    // The cast relies on the three choices being numbered 0 to 2; a further one would need a
    // larger modulus to be tested.
    const auto null_markup = static_cast<NullMarkup>(random() % 3);
    const bool refuse = random() % 4 == 0;  // InvalidCharacterMarkup::kError
    const bool cdata = random() % 2 == 0;
    const bool numbered = random() % 2 == 0;

    // Names: random, not empty, and distinct only by chance.
    const std::size_t field_count = 1 + random() % 5;
    std::vector<Text> names;
    for (std::size_t f = 0; f < field_count; ++f) {
      Text name = RandomText(random, 6);
      // An empty name is the one kind of field name that is refused, so it is replaced here.
      // Duplicate names are harmless because fields are read and compared by position.
      if (name.empty()) name = u"f";
      names.push_back(name);
    }
    auto recordset = std::make_shared<MemoryRecordset>();
    // Between 0 and 3 rows, so the recordset without records is covered as well.
    std::vector<std::vector<Value>> rows(random() % 4);
    for (auto& row : rows) {
      for (std::size_t f = 0; f < field_count; ++f) row.push_back(RandomValue(random));
    }
    // A column's type follows its first value; later values may differ, as
    // in a SQLite column.
    for (std::size_t f = 0; f < field_count; ++f) {
      recordset->AppendField(names[f], rows.empty() ? adVarWChar : TypeOf(rows[0][f]));
    }
    for (const auto& row : rows) recordset->AddRow(row);

    clsVornet builder;
    builder.Markup({.well_formed = true,
                    .null_markup = null_markup,
                    .invalid_characters = refuse ? InvalidCharacterMarkup::kError
                                                 : InvalidCharacterMarkup::kReplace});
    builder.CData(cdata ? True : False);
    // The added letter, like those on the two tags below, keeps the name from being empty or
    // blank, which would be refused or, for the start tag, leave out the root.
    const Text attribute_name = RandomText(random, 4) + u"a";
    const Text attribute_value = RandomText(random, 8);
    builder.AddAttribute(attribute_name, attribute_value);
    Text start_tag = RandomText(random, 5) + u"s";
    Text row_tag = RandomText(random, 5) + u"r";
    builder.CurrentRecordset(recordset);

    // The characters that the document cannot carry, in what it writes.
    std::size_t replaced = 0;
    Readable(attribute_value, &replaced);
    for (const auto& row : rows) {
      for (const Value& value : row) {
        // Null writes no text, so it cannot add a replacement. Names are not counted either, since
        // they are encoded.
        if (!value.IsNull()) Readable(ToText(value), &replaced);
      }
    }
    // When refusal is on but nothing needs replacing, the case goes on below and must give an
    // ordinary document with a count of 0.
    if (refuse && replaced != 0) {
      try {
        builder.AddRecordset(start_tag, row_tag, numbered ? True : False);
        ADD_FAILURE() << "no error";
      } catch (const XmlError& error) {
        EXPECT_EQ(error.Number(), kErrInvalidCharacter);
      }
      if (HasFailure()) return;
      // The refused document stops in the middle, so there is nothing to parse.
      continue;
    }
    builder.AddRecordset(start_tag, row_tag, numbered ? True : False);
    EXPECT_EQ(builder.InvalidCharacters().count, static_cast<std::int64_t>(replaced));

    // Encodes in memory to spare a file per recordset. AddRecordset has closed its own elements by
    // now, so the body is complete without PersistXML.
    const std::string bytes = PersistedBytes(builder);
    const ParsedDocument parsed = ParseXml(bytes);
    ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << "\n" << bytes;
    const Element& root = *parsed.root;
    std::erase(start_tag, u' ');
    EXPECT_EQ(DecodeXmlName(root.name), start_tag);
    ASSERT_EQ(root.attributes.size(), 1u);
    EXPECT_EQ(DecodeXmlName(root.attributes[0].first), attribute_name);
    EXPECT_EQ(root.attributes[0].second, Readable(attribute_value));

    ASSERT_EQ(root.children.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The number is added before trimming, and the spaces are removed last. The start tag above
      // loses its spaces without being trimmed first.
      Text row_name = TrimBlanks(numbered ? row_tag + FromUtf8(std::to_string(r + 1)) : row_tag);
      std::erase(row_name, u' ');
      const Element& row = root.children[r];
      EXPECT_EQ(DecodeXmlName(row.name), row_name);
      // Counts the fields that were written, which falls behind f when nulls are omitted: with a
      // null in field 0, field 1 is child 0.
      std::size_t child = 0;
      for (std::size_t f = 0; f < field_count; ++f) {
        const Value& value = rows[r][f];
        if (value.IsNull() && null_markup == NullMarkup::kOmit) continue;
        // Guards the index below; the check after the loop catches the opposite case, a child that
        // no field accounts for.
        ASSERT_LT(child, row.children.size());
        const Element& field = row.children[child++];
        EXPECT_EQ(DecodeXmlName(field.name), names[f]);
        EXPECT_EQ(field.nil, value.IsNull() && null_markup == NullMarkup::kNil);
        EXPECT_EQ(field.text, value.IsNull() ? Text() : Readable(ToText(value)));
      }
      EXPECT_EQ(child, row.children.size());
    }
    // Stops at the first recordset that fails, so one fault is not reported thousands of times.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vornet::testing
