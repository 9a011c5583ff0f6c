# Sources of identity; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
# The composer of the peer identifier and its process-wide lock.
list(APPEND IDMINT_CORE_SOURCES ${dir}/mutex.cpp ${dir}/peer_id_generator.cpp)
# Hardware address selection and, on POSIX, its adapter and volume stand-ins.
list(APPEND IDMINT_CORE_SOURCES ${dir}/address_selection.cpp)
if(NOT WIN32)
  list(APPEND IDMINT_CORE_SOURCES ${dir}/adapter_list_posix.cpp ${dir}/volume_serial_posix.cpp)
endif()
# Shared data folders, access rights, the product code and, on POSIX, the
# shell, folder, profile and access-list stand-ins.
list(APPEND IDMINT_CORE_SOURCES ${dir}/shared_folders.cpp ${dir}/access_rights.cpp
     ${dir}/product_code.cpp ${dir}/profile_text.cpp)
idmint_platform_sources(IDMINT_CORE_SOURCES ${dir} folder_bases access_rights)
if(NOT WIN32)
  list(APPEND IDMINT_CORE_SOURCES ${dir}/folders_posix.cpp ${dir}/access_lists_posix.cpp
       ${dir}/profile_posix.cpp ${dir}/safe_paths_posix.cpp)
  list(APPEND IDMINT_CORE_LIBS acl)
endif()
