# The host layer: the host's settings readers and the string receivers.
set(dir ${CMAKE_CURRENT_LIST_DIR})
idmint_layer(host
  SOURCES
    ${dir}/setting.cpp
    ${dir}/stat_data.cpp
    ${dir}/reader_build.cpp
    ${dir}/string_setter.cpp
    ${dir}/string_array_setter.cpp
    ${dir}/string_array_ex.cpp
  USES runtime platform)
