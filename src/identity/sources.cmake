# The identity layer: the composer of the peer identifier and its
# process-wide lock, hardware address selection, the product code, the
# shared data folders and what an identity shares with other machines.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources
  ${dir}/mutex.cpp ${dir}/peer_id_generator.cpp
  ${dir}/address_selection.cpp
  ${dir}/shared_folders.cpp ${dir}/product_code.cpp ${dir}/profile_text.cpp
  ${dir}/clone_signs.cpp)
# The signs of a cloned machine, and on POSIX the root they are read below.
idmint_platform_sources(sources ${dir} folder_bases clone_signs)
# The adapter, volume, shell folder and profile stand-ins.
if(NOT WIN32)
  list(APPEND sources ${dir}/adapter_list_posix.cpp ${dir}/volume_serial_posix.cpp
       ${dir}/folders_posix.cpp ${dir}/profile_posix.cpp)
endif()
idmint_layer(identity SOURCES ${sources} USES host system text runtime platform)
