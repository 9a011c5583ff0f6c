# registry_bench: registry reads from stores of growing size beside the least
# any reader of the same store file must do with SQLite.
add_executable(registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/registry_bench.cpp)
target_link_libraries(registry_bench PRIVATE idmint_core idmint_bench_support)
