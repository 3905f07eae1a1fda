# Compiles the generated type library text with widl and the generated
# resource script with windres, and checks that the compiled resources hold
# the interface list byte for byte. Arguments: WRITER (writes the sources),
# WIDL, WINDRES, STDOLE_DIR (holds stdole2.tlb), STANDIN_DIR (holds the
# stand-in oaidl.idl) and WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${WRITER} ${WORK_DIR} RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "could not write the module sources")
endif()

execute_process(
  COMMAND ${WIDL} -W -t -I ${STANDIN_DIR} -L ${STDOLE_DIR} -o ${WORK_DIR}/Vornet.tlb
          ${WORK_DIR}/Vornet.idl
  RESULT_VARIABLE compiled ERROR_VARIABLE diagnostics)
if(NOT compiled EQUAL 0 OR NOT diagnostics STREQUAL "")
  message(FATAL_ERROR "widl rejected the type library text:\n${diagnostics}")
endif()

if(WINDRES)
  execute_process(
    COMMAND ${WINDRES} -I ${WORK_DIR} -O res -o ${WORK_DIR}/Vornet.res ${WORK_DIR}/Vornet.rc
    RESULT_VARIABLE compiled ERROR_VARIABLE diagnostics)
  if(NOT compiled EQUAL 0 OR NOT diagnostics STREQUAL "")
    message(FATAL_ERROR "windres rejected the resource script:\n${diagnostics}")
  endif()
  file(READ ${WORK_DIR}/Vornet.res resources HEX)
  file(READ ${WORK_DIR}/iid_list.hex interface_list)
  string(FIND "${resources}" "${interface_list}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the compiled resources lack the interface list ${interface_list}")
  endif()
endif()
