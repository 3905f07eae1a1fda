// Writes the type library text to the file named on the command line, so a
// test can hand it to the IDL compiler.
#include <fstream>
#include <iostream>

#include "component/type_library_idl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: print_type_library_idl OUTPUT.idl\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << vornet::component::TypeLibraryIdl();
  out.close();
  return out ? 0 : 1;
}
