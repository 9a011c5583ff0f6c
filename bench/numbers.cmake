# numbers_bench: hex, decimal and checked parsing against their anchors in one run.
find_library(MODP_B16_LIBRARY modpbase64 REQUIRED)
add_executable(numbers_bench
  ${CMAKE_CURRENT_LIST_DIR}/numbers/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numbers/hex_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numbers/decimal_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numbers/parse_bench.cpp)
target_link_libraries(numbers_bench PRIVATE idmint_core idmint_bench_support ${MODP_B16_LIBRARY})
