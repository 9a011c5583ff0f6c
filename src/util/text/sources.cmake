# Sources of util/text; paths relative to this file.
set(dir ${CMAKE_CURRENT_LIST_DIR})
