# identity_bench: compose_peer_id beside the platform calls it makes.
add_executable(identity_bench ${CMAKE_CURRENT_LIST_DIR}/identity/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity/compose_bench.cpp)
target_link_libraries(identity_bench PRIVATE idmint_core idmint_bench_support)
