# Sources of util/system; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
