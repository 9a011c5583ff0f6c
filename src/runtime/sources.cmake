# The runtime layer: counted object bases, assertion reporting, the module
# lock count and the module of a code address. allocation_hooks.cpp is not
# listed: it belongs to the module files only (see src/com/module.cmake).
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources
  ${dir}/module_lock.cpp
  ${dir}/assertion.cpp
  ${dir}/UnknownBase.cpp
  ${dir}/module_path.cpp)
idmint_platform_sources(sources ${dir} module_lock assertion bounded_format)
if(NOT WIN32)
  idmint_platform_sources(sources ${dir} module_path)
endif()
idmint_layer(runtime SOURCES ${sources} USES platform LIBS hollin_ui)
