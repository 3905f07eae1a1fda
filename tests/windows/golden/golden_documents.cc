// Writes the documents that the Windows tests expect, made by the Linux
// build of the library from the same calls and the same sample data as the
// VBScript tests (each function names its script). A difference between the
// two builds then shows as a failed comparison under Wine.
//
//   golden_documents OUTPUT_DIR
//
// writes document.xml and recordset.xml (the XML property, UTF-8). What
// PersistXML writes is checked against the module's own XML instead: the
// file is in the system's code page, which the platform converts to.
#include <cstdio>
#include <fstream>
#include <string>

#include "vornet/exporter/clsVornet.h"
#include "fixtures/sample_recordsets.h"

namespace {

using vornet::clsVornet;
using vornet::Value;

bool WriteUtf8(const std::string& path, const vornet::Text& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << vornet::ToUtf8(text);
  return static_cast<bool>(out.flush());
}

// document_test.vbs: tags, attributes, CDATA and disconnected fields.
void BuildDocument(clsVornet& x) {
  x.TagStart(u"catalog");
  x.AddAttribute(u"id", u"7");
  x.AddAttribute(u"title", u"a b");
  x.TagStart(u"item");
  x.ClearAttributes();
  x.AddDisconnectedField(u"text", Value::FromText(u"hello \u00E9 \u03A9"));
  x.AddDisconnectedField(u"integer", Value::FromInteger(42));
  x.AddDisconnectedField(u"long", Value::FromInteger(100000));
  x.AddDisconnectedField(u"real", Value::FromDouble(1.5));
  x.AddDisconnectedField(u"third", Value::FromDouble(1.0 / 3.0));
  x.AddDisconnectedField(u"single", Value::FromSingle(0.1f));
  x.AddDisconnectedField(u"money", Value::FromCurrency(123456));
  x.AddDisconnectedField(u"when", Value::FromDate(46378.0 + 51334.0 / 86400.0));
  x.AddDisconnectedField(u"flag", Value::FromAutomationBoolean(-1));
  x.AddDisconnectedField(u"empty", Value());
  x.AddDisconnectedField(u"null", Value::Null());
  x.CData(vornet::True);
  x.AddDisconnectedField(u"markup", Value::FromText(u"x < y && z"));
  x.CData(vornet::False);
  x.TagEnd();
  x.TagStart(u"  spaced name  ");
  x.TagEnd();
}

// recordset_test.vbs: whole recordsets, rows and fields.
void BuildRecordsetDocument(clsVornet& x) {
  x.CurrentRecordset(vornet::testing::SampleRecordset("orders"));
  x.AddAttribute(u"kind", u"test");
  x.AddRecordset(u"orders", u"order", vornet::True);
  x.ClearAttributes();
  x.AddField(u"name", vornet::True);
  x.CurrentRecordset(vornet::testing::SampleRecordset("orders"));
  x.AddRow(u"single");
  x.AddField(u"NAME");
  x.AddRow();
  x.AddRecordset();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: golden_documents OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  clsVornet document;
  BuildDocument(document);
  clsVornet recordset;
  BuildRecordsetDocument(recordset);
  if (!WriteUtf8(dir + "/document.xml", document.XML()) ||
      !WriteUtf8(dir + "/recordset.xml", recordset.XML())) {
    std::fprintf(stderr, "golden_documents: cannot write to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
