# Sources of util/system; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/com_loader.cpp ${dir}/error_result.cpp)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} module_loading)
endif()

# Registry value helpers; natively the registry is a pair of SQLite stores,
# with ICU's case mapping for names compared as Windows compares them.
list(APPEND IDMINT_CORE_SOURCES ${dir}/registry.cpp)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} registry registry_store)
  find_package(SQLite3 REQUIRED)
  find_package(ICU REQUIRED COMPONENTS uc)
  list(APPEND IDMINT_CORE_LIBS SQLite::SQLite3 ICU::uc)
endif()
