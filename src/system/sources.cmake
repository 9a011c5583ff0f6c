# The system layer: access rights and the safe walk of shared folders, the
# registry value helpers, system information queries, module paths and folder
# trees, the registration-free COM loader and interface diagnostics.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources ${dir}/error_result.cpp)
set(libs)

# Access rights of shared folders; on POSIX the access-list stand-ins and the
# walk that never follows a link another account can have made.
list(APPEND sources ${dir}/access/access_rights.cpp)
idmint_platform_sources(sources ${dir}/access access_rights)
if(NOT WIN32)
  list(APPEND sources ${dir}/access/access_lists_posix.cpp ${dir}/access/safe_paths_posix.cpp)
  list(APPEND libs acl)
endif()

# Registry value helpers; natively the registry is a pair of SQLite stores,
# whose names compare by the registry's own case table.
list(APPEND sources ${dir}/registry/registry.cpp ${dir}/registry/registry_name_case.cpp)
if(NOT WIN32)
  idmint_platform_sources(sources ${dir}/registry registry registry_store_place
    registry_store_open registry_store_check registry_store_statements registry_store_publish
    registry_store_sql registry_store_vfs)
  find_package(SQLite3 REQUIRED)
  find_package(ICU REQUIRED COMPONENTS uc)
  list(APPEND libs SQLite::SQLite3 ICU::uc)
endif()

# System information queries.
set(info ${dir}/info)
list(APPEND sources
  ${info}/admin_right.cpp ${info}/interface_flags.cpp ${info}/file_version.cpp
  ${info}/user_name.cpp ${info}/os_version.cpp ${info}/memory_status.cpp ${info}/language.cpp
  ${info}/screen.cpp ${info}/environment_info.cpp ${info}/browser_versions.cpp)
idmint_platform_sources(sources ${info} network_kind sibling_module)
if(NOT WIN32)
  # The Windows-shaped stand-ins: libcap for the right to manage services,
  # libelf for version notes, ICU for language identifiers.
  list(APPEND sources
    ${info}/admin_right_posix.cpp ${info}/file_version_posix.cpp ${info}/loaded_objects_posix.cpp
    ${info}/user_name_posix.cpp ${info}/os_version_posix.cpp ${info}/memory_status_posix.cpp
    ${info}/language_posix.cpp ${info}/screen_posix.cpp)
  list(APPEND libs cap elf ICU::uc)
endif()

# Module paths and folder trees.
list(APPEND sources ${dir}/folders/module_paths.cpp ${dir}/folders/directory_tree.cpp
  ${dir}/folders/lexical_path.cpp)
idmint_platform_sources(sources ${dir}/folders directory_tree)
if(NOT WIN32)
  idmint_platform_sources(sources ${dir}/folders directory_tree_calls)
endif()

# The registration-free COM loader.
list(APPEND sources ${dir}/loader/com_loader.cpp)
if(NOT WIN32)
  idmint_platform_sources(sources ${dir}/loader module_loading)
endif()

# Interface pointer diagnostics, which name a module with its file version.
list(APPEND sources ${dir}/diagnostics/interface_diagnostics.cpp)

idmint_layer(system SOURCES ${sources} USES text runtime platform LIBS ${libs})
