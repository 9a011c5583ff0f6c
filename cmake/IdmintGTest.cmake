# GoogleTest: the distribution's build natively, built from its sources with the
# cross toolchain for Windows.
if(WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own sources are not held to our warning flags.
  foreach(t gtest gtest_main gmock gmock_main)
    set_target_properties(${t} PROPERTIES LINK_LIBRARIES "")
    target_compile_options(${t} PRIVATE -w)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# idmint_test(<name> SOURCES ... LIBS ...) builds one test binary and registers it
# with CTest; on Windows CTest runs it under Wine through the emulator.
function(idmint_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# idmint_host_simulator_test(<name> <settings file> <pass regex>) runs the host
# simulator on the built module with a settings file; natively the module's
# data folder is one of the test's own.
function(idmint_host_simulator_test name settings pass)
  add_test(NAME ${name} COMMAND idmint_host --settings ${settings} $<TARGET_FILE:idmint>)
  set_tests_properties(${name} PROPERTIES
    FAIL_REGULAR_EXPRESSION "idmint-host:"
    PASS_REGULAR_EXPRESSION "${pass}")
  if(NOT WIN32)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "IDMINT_DATA_DIR=${CMAKE_BINARY_DIR}/${name}-data")
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${name}-data)
  endif()
endfunction()
