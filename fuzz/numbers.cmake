# Hex decoding and the checked numeric conversions.
idmint_fuzz_target(hex_to_bytes_fuzz ${CMAKE_CURRENT_LIST_DIR}/hex_to_bytes_fuzz.cpp)
idmint_fuzz_target(checked_numbers_fuzz ${CMAKE_CURRENT_LIST_DIR}/checked_numbers_fuzz.cpp)
