// The in-memory path of an export, for bench/export_vs_csv.sh: AddRecordset
// builds the whole document in the builder, as the tool's default writes it,
// then PersistXML writes it. Run
// under /usr/bin/time -v, it shows the peak memory per byte of output.
//
// Usage: in_memory_export DATABASE QUERY OUTPUT [utf-8|windows-1252]
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "vornet/recordset/sqlite_recordset.h"
#include "vornet/vornet.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: in_memory_export DATABASE QUERY OUTPUT [utf-8|windows-1252]\n");
    return 2;
  }
  try {
    const bool windows_1252 = argc == 5 && std::string(argv[4]) == "windows-1252";
    vornet::SetAnsiCodePage(windows_1252 ? vornet::kCodePageWindows1252 : vornet::kCodePageUtf8);
    auto recordset = std::make_shared<vornet::SqliteRecordset>(vornet::FromUtf8(argv[1]),
                                                               vornet::FromUtf8(argv[2]));
    recordset->Open();
    vornet::clsVornet builder;
    // The tool's default: the markup mode with the xsd value forms.
    builder.Markup({.well_formed = true});
    builder.SetValueForm(vornet::ValueForm::kXsd);
    builder.CurrentRecordset(recordset);
    builder.AddRecordset(u"Recordset", u"Row");
    builder.OutputFile(vornet::FromUtf8(argv[3]));
    builder.PersistXML();
  } catch (const vornet::XmlError& error) {
    std::fprintf(stderr, "in_memory_export: error %d: %s\n", error.Number(), error.what());
    return 1;
  }
  std::printf("%ju\n", static_cast<std::uintmax_t>(std::filesystem::file_size(argv[3])));
  return 0;
}
