# Base64 and UTF-8/UTF-16 conversion.
idmint_fuzz_target(base64_decode_fuzz ${CMAKE_CURRENT_LIST_DIR}/base64_decode_fuzz.cpp)
idmint_fuzz_target(utf_conversion_fuzz ${CMAKE_CURRENT_LIST_DIR}/utf_conversion_fuzz.cpp)
