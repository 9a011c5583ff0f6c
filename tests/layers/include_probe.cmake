# Compiles a file that includes HEADER against one layer's include folder and
# checks the outcome: EXPECT is "builds", or "not-found" when the header must
# be out of the layer's sight (any other error fails the probe).
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
execute_process(
  COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${LAYER_ROOT} -I${PUBLIC_INCLUDE} ${WORK}/probe.cpp
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should build against ${LAYER_ROOT}:\n${output}")
  endif()
elseif(EXPECT STREQUAL "not-found")
  string(REGEX MATCH "${HEADER}[^\n]*(No such file|file not found)" missing "${output}")
  if(status EQUAL 0 OR NOT missing)
    message(FATAL_ERROR "${HEADER} should be out of sight of ${LAYER_ROOT} (status ${status}):\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is builds or not-found, not '${EXPECT}'")
endif()
