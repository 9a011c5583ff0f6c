# The POSIX file layer under the INI reader and writer, the registry stores
# and the folder-tree walk, on real files, FIFOs, links and folders that the
# fuzzer lays out in a scratch folder.
idmint_fuzz_target(file_layer_fuzz ${CMAKE_CURRENT_LIST_DIR}/file_layer_fuzz.cpp)
