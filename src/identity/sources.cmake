# Sources of identity; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND IDMINT_CORE_SOURCES ${dir}/mutex.cpp ${dir}/peer_id_generator.cpp)
