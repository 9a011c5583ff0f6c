# Sources of util/system; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/com_loader.cpp ${dir}/error_result.cpp)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} module_loading)
endif()

# Module paths and folder trees.
list(APPEND IDMINT_CORE_SOURCES ${dir}/module_paths.cpp ${dir}/directory_tree.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} directory_tree)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} directory_tree_calls)
endif()
