// Writes what the Windows module is compiled from into a folder, so a test
// can hand it to the cross tools: Vornet.idl, Vornet.rc (naming Vornet.tlb
// beside it) and iid_list.hex, the interface list's bytes in lower case hex.
#include <fstream>
#include <iostream>
#include <string>

#include "component/hex_digits.h"
#include "component/interface_id_list.h"
#include "component/resource_script.h"
#include "component/type_library_idl.h"

namespace {

bool Write(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornet::component;
  if (argc != 2) {
    std::cerr << "usage: write_module_sources OUTPUT_DIR\n";
    return 2;
  }
  const std::string folder = argv[1];
  std::string hex;
  for (std::uint8_t byte : InterfaceIdListResource()) AppendHexDigits(byte, 2, hex);
  for (char& c : hex) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  const bool written = Write(folder + "/Vornet.idl", TypeLibraryIdl()) &&
                       Write(folder + "/Vornet.rc", ResourceScript("Vornet.tlb")) &&
                       Write(folder + "/iid_list.hex", hex);
  if (!written) std::cerr << "write_module_sources: cannot write to " << folder << "\n";
  return written ? 0 : 1;
}
