# The identity layer: the composer of the peer identifier and its
# process-wide lock, hardware address selection, the product code and the
# shared data folders.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources
  ${dir}/mutex.cpp ${dir}/peer_id_generator.cpp
  ${dir}/address_selection.cpp
  ${dir}/shared_folders.cpp ${dir}/product_code.cpp ${dir}/profile_text.cpp)
idmint_platform_sources(sources ${dir} folder_bases)
# The adapter, volume, shell folder and profile stand-ins.
if(NOT WIN32)
  list(APPEND sources ${dir}/adapter_list_posix.cpp ${dir}/volume_serial_posix.cpp
       ${dir}/folders_posix.cpp ${dir}/profile_posix.cpp)
endif()
idmint_layer(identity SOURCES ${sources} USES host system text runtime platform)
