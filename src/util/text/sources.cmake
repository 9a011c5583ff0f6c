# Sources of util/text; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
# Hex, decimal and ASCII case text.
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/ascii_case.cpp
  ${dir}/hex_text.cpp
  ${dir}/decimal_text.cpp)
# Numeric parsing and address text.
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/number_error.cpp
  ${dir}/checked_numbers.cpp
  ${dir}/lenient_numbers.cpp
  ${dir}/endpoint_text.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} ipv4_text)
if(WIN32)
  list(APPEND IDMINT_CORE_LIBS ws2_32)
endif()
# Base64, UTF-8/UTF-16 conversion, GUID text and the block size helper.
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/base64.cpp
  ${dir}/base64_ssse3.cpp
  ${dir}/base64_avx2.cpp
  ${dir}/base64_avx512.cpp
  ${dir}/block_size.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} utf_conversion guid_text)
# The transcoder's paths, scalar and vector, behind the POSIX conversions;
# Windows converts through the system.
if(NOT WIN32)
  list(APPEND IDMINT_CORE_SOURCES
    ${dir}/utf_scalar.cpp
    ${dir}/utf_sse41.cpp
    ${dir}/utf_avx2.cpp
    ${dir}/utf_avx512.cpp)
endif()
