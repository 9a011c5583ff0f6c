# Sources of runtime; paths relative to this file. allocation_hooks.cpp is not
# listed: it belongs to the module files only (see src/com/module.cmake).
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/module_lock.cpp
  ${dir}/assertion.cpp
  ${dir}/UnknownBase.cpp
  ${dir}/module_path.cpp
  ${dir}/interface_diagnostics.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} module_lock assertion bounded_format)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} module_path)
endif()
