# Sources of runtime; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
