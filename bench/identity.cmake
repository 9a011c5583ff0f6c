# identity_bench: compose_peer_id beside the platform calls it makes, and
# runs of the idmint tool with a large INI beside a small one, by time;
# identity_instructions: the same pair by instruction count, under callgrind.
add_library(identity_bench_calls STATIC ${CMAKE_CURRENT_LIST_DIR}/identity/composition_calls.cpp)
target_link_libraries(identity_bench_calls PUBLIC idmint_core benchmark::benchmark)
add_executable(identity_bench ${CMAKE_CURRENT_LIST_DIR}/identity/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity/compose_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity/tool_run_bench.cpp)
target_link_libraries(identity_bench PRIVATE identity_bench_calls idmint_bench_support)
add_executable(identity_instructions ${CMAKE_CURRENT_LIST_DIR}/identity/instructions_main.cpp)
target_link_libraries(identity_instructions PRIVATE identity_bench_calls)
# The runs start the tool beside the benchmark.
add_dependencies(identity_bench idmint_cli)
