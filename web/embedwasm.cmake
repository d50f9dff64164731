# Writes OUT: the script GLUE followed by the binary WASM as a base64 string
# in `var PELOR_WASM`. Run as cmake -DGLUE=.. -DWASM=.. -DOUT=.. -P embedwasm.cmake.
find_program(BASE64 base64 REQUIRED)
execute_process(COMMAND ${BASE64} -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed OR encoded STREQUAL "")
  message(FATAL_ERROR "cannot encode ${WASM}")
endif()
file(READ ${GLUE} glue)
file(WRITE ${OUT}.tmp "${glue}\nvar PELOR_WASM = \"${encoded}\";\n")
file(RENAME ${OUT}.tmp ${OUT})
