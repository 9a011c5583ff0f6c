# Sources of identity; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/mutex.cpp)
# peer_id_generator.cpp joins once address selection and the product code land.
# Hardware address selection and, on POSIX, its adapter and volume stand-ins.
list(APPEND IDMINT_CORE_SOURCES ${dir}/address_selection.cpp)
if(NOT WIN32)
  list(APPEND IDMINT_CORE_SOURCES ${dir}/adapter_list_posix.cpp ${dir}/volume_serial_posix.cpp)
endif()
