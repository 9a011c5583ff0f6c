# Cross-cutting platform layer: the seam, critical sections, the runtime
# library's clock and generator.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/processor_features.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} syscalls)
if(WIN32)
  list(APPEND IDMINT_CORE_LIBS iphlpapi shell32 advapi32 ole32 uuid oleaut32 ws2_32)
else()
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} critical_section crt attribute_file)
  list(APPEND IDMINT_CORE_LIBS pthread dl)
endif()
