# com_bench: the plug-in's cached GetPeerId through the built module file,
# beside a bare virtual call handing 16 bytes to the same receiver.
add_executable(com_bench
  ${CMAKE_CURRENT_LIST_DIR}/com/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/com/bench_objects.cpp
  ${PROJECT_SOURCE_DIR}/tests/com/module_file_${IDMINT_PLATFORM}.cpp)
target_include_directories(com_bench PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(com_bench PRIVATE IDMINT_MODULE_FILE_NAME="$<TARGET_FILE_NAME:idmint>")
target_link_libraries(com_bench PRIVATE hollin_ui idmint_bench_support ${CMAKE_DL_LIBS})
add_dependencies(com_bench idmint)
