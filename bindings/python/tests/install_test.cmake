# Installs the python component into PREFIX and imports the package from
# there, checking that its stubs went beside it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component python --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file __init__.pyi py.typed)
  if(NOT EXISTS ${PREFIX}/${PACKAGE_DIR}/vornet/${file})
    message(FATAL_ERROR "${file} is not installed beside the package")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PREFIX}/${PACKAGE_DIR} ${PYTHON} -c
    "import io, sqlite3, vornet; s = io.BytesIO(); vornet.export(sqlite3.connect(':memory:').execute('SELECT 1 AS a'), s); assert b'<a>1</a>' in s.getvalue(), s.getvalue(); print(vornet.__file__)"
  RESULT_VARIABLE result OUTPUT_VARIABLE where)
if(NOT result EQUAL 0 OR NOT where MATCHES "^${PREFIX}/")
  message(FATAL_ERROR "the installed package does not import from ${PREFIX}: ${result} ${where}")
endif()
