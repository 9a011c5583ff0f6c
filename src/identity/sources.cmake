# Sources of identity; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
