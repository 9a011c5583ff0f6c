# profile_bench: the product code read from INI files of growing size beside
# one read and memmem of the same file.
add_executable(profile_bench ${CMAKE_CURRENT_LIST_DIR}/profile/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/profile_bench.cpp)
target_link_libraries(profile_bench PRIVATE idmint_core idmint_bench_support)
