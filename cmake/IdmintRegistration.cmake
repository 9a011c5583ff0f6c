# idmint_registration_file(<out> <windows folder>) writes a .reg file that
# registers both classes with idmint.dll in that folder. The module's own
# DllRegisterServer registers nothing by design; COM runtime clients import
# this file instead. Both classes count their references without locking, so
# they live in a single-threaded apartment.
function(idmint_registration_file out folder)
  string(REPLACE "\\" "\\\\" reg_module_path "${folder}\\idmint.dll")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/idmint.reg.in ${out} @ONLY NEWLINE_STYLE CRLF)
endfunction()

# idmint_unregistration_file(<out>) writes the .reg file that removes both
# classes' keys again, wherever the module was.
function(idmint_unregistration_file out)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/idmint-unregister.reg.in ${out} @ONLY
    NEWLINE_STYLE CRLF)
endfunction()
