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

# System information queries.
list(APPEND IDMINT_CORE_SOURCES
  ${dir}/admin_right.cpp ${dir}/interface_flags.cpp ${dir}/file_version.cpp
  ${dir}/user_name.cpp ${dir}/os_version.cpp ${dir}/memory_status.cpp ${dir}/language.cpp
  ${dir}/screen.cpp ${dir}/environment_info.cpp ${dir}/browser_versions.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} network_kind sibling_module)
if(WIN32)
  list(APPEND IDMINT_CORE_LIBS version user32)
else()
  # The Windows-shaped stand-ins: libcap for the right to manage services,
  # libelf for version notes, ICU for language identifiers.
  list(APPEND IDMINT_CORE_SOURCES
    ${dir}/admin_right_posix.cpp ${dir}/file_version_posix.cpp ${dir}/loaded_objects_posix.cpp
    ${dir}/user_name_posix.cpp ${dir}/os_version_posix.cpp ${dir}/memory_status_posix.cpp
    ${dir}/language_posix.cpp ${dir}/screen_posix.cpp)
  list(APPEND IDMINT_CORE_LIBS cap elf ICU::uc)
endif()

# Module paths and folder trees.
list(APPEND IDMINT_CORE_SOURCES ${dir}/module_paths.cpp ${dir}/directory_tree.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} directory_tree)
if(NOT WIN32)
  idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} directory_tree_calls)
endif()
