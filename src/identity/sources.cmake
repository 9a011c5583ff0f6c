# Sources of identity; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/mutex.cpp)
# peer_id_generator.cpp joins once address selection and the product code land.
