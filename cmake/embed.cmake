# t4rx_embed(OUT NAMESPACE FUNCTION file...): a generated source whose NAMESPACE::FUNCTION() returns
# each file's bytes under its name without extension, rebuilt when a file changes.
function(t4rx_embed out ns fn)
  string(REPLACE ";" "|" files "${ARGN}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNS=${ns} -DFN=${fn} "-DFILES=${files}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_files.cmake
    DEPENDS ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_files.cmake
    COMMENT "Embedding ${fn}" VERBATIM)
endfunction()
