// The SQLite source as a component of its own: one query, one document.
#include <iostream>
#include <memory>

#include "vornet/recordset/sqlite_recordset.h"
#include "vornet/vornet.h"

// Exits with 2 unless given exactly one argument, 1 when an XmlError is caught, and 0 after the
// document is printed.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    auto recordset = std::make_shared<vornet::SqliteRecordset>(vornet::FromUtf8(argv[1]),
                                                               u"SELECT 7 AS id, 'Bo' AS name");
    vornet::clsVornet builder;
    // Must come before AddRecordset, which is passed only the two element names and no recordset.
    builder.CurrentRecordset(recordset);
    builder.AddRecordset(u"Result", u"Row");
    std::cout << vornet::ToUtf8(builder.XML());
  } catch (const vornet::XmlError& error) {
    std::cerr << "error " << error.Number() << ": " << vornet::ToUtf8(error.Description()) << "\n";
    return 1;
  }
  return 0;
}
