# Sources of runtime; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/module_lock.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} module_lock)
