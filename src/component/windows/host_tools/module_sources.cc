// Writes the generated inputs of the Windows module into a folder:
//   Vornet.idl         the type library text, for widl
//   Vornet.rc          the resource script: the compiled type library (from
//                      Vornet.tlb beside it), the interface list and the
//                      version block
// A file is rewritten only when its content changes, so the build does not
// recompile the module for nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "component/resource_script.h"
#include "component/type_library_idl.h"

namespace {

bool WriteIfChanged(const std::string& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == content) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vornet_module_sources OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!WriteIfChanged(dir + "/Vornet.idl", vornet::component::TypeLibraryIdl()) ||
      !WriteIfChanged(dir + "/Vornet.rc", vornet::component::ResourceScript("Vornet.tlb"))) {
    std::fprintf(stderr, "vornet_module_sources: cannot write to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
