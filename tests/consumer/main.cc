// Builds a small document from an in-memory recordset and prints it with the
// library's version, through the umbrella header as the README shows it,
// and catches an error the library raises.
#include <iostream>
#include <memory>

#include "vornet/vornet.h"

const char* VersionText();

int main() {
  auto people = std::make_shared<vornet::MemoryRecordset>();
  people->AppendField(u"id", vornet::adInteger);
  people->AppendField(u"name", vornet::adVarWChar);
  people->AddRow({vornet::Value::FromInteger(1), vornet::Value::FromText(u"Ann")});

  vornet::clsVornet builder;
  builder.CurrentRecordset(people);
  builder.AddAttribute(u"source", u"people");
  builder.AddRecordset(u"People", u"Person");
  std::cout << VersionText() << "\n" << vornet::ToUtf8(builder.XML());

  // An error the library raises is caught by its type here, across a shared
  // library's boundary too: its typeinfo is exported.
  try {
    vornet::clsVornet unnamed;
    unnamed.PersistXML();
  } catch (const vornet::XmlError& error) {
    return error.Number() == vornet::ERR_NOFILENAME ? 0 : 3;
  }
  return 4;
}
