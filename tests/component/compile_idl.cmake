# Compiles the generated type library text with widl. Arguments: PRINTER (the
# program that writes the text), WIDL, STDOLE_DIR (holds stdole2.tlb),
# STANDIN_DIR (holds the stand-in oaidl.idl) and WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${PRINTER} ${WORK_DIR}/Vornet.idl RESULT_VARIABLE printed)
if(NOT printed EQUAL 0)
  message(FATAL_ERROR "could not write the IDL text")
endif()
execute_process(
  COMMAND ${WIDL} -W -t -I ${STANDIN_DIR} -L ${STDOLE_DIR} -o ${WORK_DIR}/Vornet.tlb
          ${WORK_DIR}/Vornet.idl
  RESULT_VARIABLE compiled ERROR_VARIABLE diagnostics)
if(NOT compiled EQUAL 0 OR NOT diagnostics STREQUAL "")
  message(FATAL_ERROR "widl rejected the type library text:\n${diagnostics}")
endif()
