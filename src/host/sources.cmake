# Sources of host; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/setting.cpp
  ${dir}/stat_data.cpp
  ${dir}/string_setter.cpp
  ${dir}/string_array_setter.cpp
  ${dir}/string_array_ex.cpp)
