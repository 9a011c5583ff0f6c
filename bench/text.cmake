# text_bench: Base64 and UTF conversions against their anchors in one run.
find_library(MODP_B64_LIBRARY modpbase64 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ICU REQUIRED COMPONENTS uc)
add_executable(text_bench
  ${CMAKE_CURRENT_LIST_DIR}/text/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/anchors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/base64_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text/utf_bench.cpp)
target_link_libraries(text_bench PRIVATE
  idmint_core idmint_bench_support ${MODP_B64_LIBRARY} OpenSSL::Crypto ICU::uc)
target_include_directories(text_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
