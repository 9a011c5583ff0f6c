# identity_bench: compose_peer_id beside the platform calls it makes.
add_executable(identity_bench ${CMAKE_CURRENT_LIST_DIR}/identity/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity/compose_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/ratio_reporter.cpp)
target_include_directories(identity_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(identity_bench PRIVATE idmint_core benchmark::benchmark)
