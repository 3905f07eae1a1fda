# Whether the Python module can be built here: Debian's interpreter (the
# one at /usr/bin/python3, whose packages the module is for, unless
# Python3_EXECUTABLE names another), its headers, and pybind11. Sets
# vornet_python_default and, when it is OFF, vornet_python_why.
if(EXISTS /usr/bin/python3 AND NOT DEFINED Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter of the Python module")
endif()
set(vornet_python_default OFF)
set(vornet_python_why "not the top-level project; -DVORNET_BUILD_PYTHON=ON builds it")
if(PROJECT_IS_TOP_LEVEL AND VORNET_SANITIZE)
  # A module built with the sanitizers needs their runtime in the
  # interpreter, which Debian's python3 does not load.
  set(vornet_python_why "the sanitizer build; the release build tests the module")
elseif(PROJECT_IS_TOP_LEVEL)
  find_package(Python3 QUIET COMPONENTS Interpreter Development.Module)
  find_package(pybind11 CONFIG QUIET)
  if(NOT Python3_Development.Module_FOUND)
    set(vornet_python_why "no Python headers: install python3-dev")
  elseif(NOT pybind11_FOUND)
    set(vornet_python_why "no pybind11: install pybind11-dev")
  else()
    set(vornet_python_default ON)
    set(vornet_python_why "VORNET_BUILD_PYTHON is OFF")
  endif()
endif()
