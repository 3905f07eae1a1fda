// Which operations write the pending attributes, and that none of them uses
// the attributes up: after each, the next start tag still carries them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/temp_dir.h"
#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

TEST(PendingAttributes, SurviveEveryOperation) {
  TempDir dir;
  const Text file = FromUtf8((dir / "out.xml").string());
  struct Case {
    const char* label;
    std::function<void(clsVornet&)> operation;
    Text written;
  };
  // The two row cases differ: AddRow puts the attributes on its row, while AddRecordset puts them
  // on the start element alone, and so writes them nowhere when that name is empty.
  const Case cases[] = {
      {"a disconnected field carries none",
       [](clsVornet& b) { b.AddDisconnectedField(u"f", Value::FromText(u"v")); }, u"<f>v</f>\r\n"},
      {"a blank name on an empty stack carries them", [](clsVornet& b) { b.TagStart(u""); },
       u"< a='1' b='2'>\r\n"},
      {"a row element carries them", [](clsVornet& b) { b.AddRow(u"R"); },
       u"<R a='1' b='2'>\r\n<id>7</id>\r\n</R>\r\n"},
      {"a start element carries them, rows none", [](clsVornet& b) { b.AddRecordset(u"S", u"R"); },
       u"<S a='1' b='2'>\r\n<R>\r\n<id>7</id>\r\n</R>\r\n</S>\r\n"},
      {"no start element: no element carries them", [](clsVornet& b) { b.AddRecordset(u"", u"R"); },
       u"<R>\r\n<id>7</id>\r\n</R>\r\n"},
      {"persisting",
       [&file](clsVornet& b) {
         // PersistXML adds end tags for open elements, but none is open here, so the body stays
         // empty.
         b.OutputFile(file);
         b.PersistXML();
       },
       u""},
      {"clearing the body", [](clsVornet& b) { b.Clear(); }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet builder;
    // A single record fixes the row text at id 7, and each case gets a new builder so that no body
    // or open element carries over.
    builder.CurrentRecordset(MakeRecordset({{u"id", adInteger}}, {{Value::FromInteger(7)}}));
    builder.AddAttribute(u"a", u"1");
    builder.AddAttribute(u"b", u"2");
    c.operation(builder);
    EXPECT_EQ(Body(builder), c.written);
    // This extra start tag is the probe: had the operation used up or reordered the attributes, p
    // would lack them or show them differently.
    builder.TagStart(u"p");
    EXPECT_EQ(Body(builder), c.written + u"<p a='1' b='2'>\r\n");
  }
}

}  // namespace
}  // namespace vornet::testing
