# Sources of util/text; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
# Hex, decimal and ASCII case text.
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/ascii_case.cpp
  ${dir}/hex_text.cpp
  ${dir}/decimal_text.cpp)
