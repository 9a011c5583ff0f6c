# The text layer: case, numbers, address text, Base64, UTF-8/UTF-16 and GUID
# text, one folder per capability.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources ${dir}/ascii_case.cpp ${dir}/block_size.cpp)
set(libs)

# Hex and decimal text, checked and lenient parsing.
list(APPEND sources
  ${dir}/numbers/hex_text.cpp
  ${dir}/numbers/decimal_text.cpp
  ${dir}/numbers/number_error.cpp
  ${dir}/numbers/checked_numbers.cpp
  ${dir}/numbers/lenient_numbers.cpp)

# IPv4 address and endpoint text.
list(APPEND sources ${dir}/address/endpoint_text.cpp)
idmint_platform_sources(sources ${dir}/address ipv4_text)
if(WIN32)
  list(APPEND libs ws2_32)
endif()

# Base64: the portable code and one file per vector extension.
list(APPEND sources
  ${dir}/base64/base64.cpp
  ${dir}/base64/base64_ssse3.cpp
  ${dir}/base64/base64_avx2.cpp
  ${dir}/base64/base64_avx512.cpp)

# UTF-8/UTF-16 conversion: through the system on Windows, through our own
# transcoder's scalar and vector paths on POSIX.
idmint_platform_sources(sources ${dir}/utf utf_conversion)
if(NOT WIN32)
  list(APPEND sources
    ${dir}/utf/utf_scalar.cpp
    ${dir}/utf/utf_sse41.cpp
    ${dir}/utf/utf_avx2.cpp
    ${dir}/utf/utf_avx512.cpp)
endif()

# GUID text.
idmint_platform_sources(sources ${dir}/guid guid_text)

idmint_layer(text SOURCES ${sources} USES runtime platform LIBS ${libs})
