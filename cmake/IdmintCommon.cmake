# Warnings, sanitizers and the platform forwarders shared by every target.

# idmint_platform_sources(<var> <dir> <name>...) appends <dir>/<name>_<platform>.cpp.
function(idmint_platform_sources var dir)
  set(list ${${var}})
  foreach(name IN LISTS ARGN)
    list(APPEND list ${dir}/${name}_${IDMINT_PLATFORM}.cpp)
  endforeach()
  set(${var} ${list} PARENT_SCOPE)
endfunction()

# Errors in the project's own presets and CI; a distribution's compiler may
# warn where ours does not, and its build must not stop for that.
option(IDMINT_WERROR "Treat compiler warnings as errors" OFF)
add_library(idmint_warnings INTERFACE)
target_compile_options(idmint_warnings INTERFACE -Wall -Wextra $<$<BOOL:${IDMINT_WERROR}>:-Werror>)

add_library(idmint_sanitize INTERFACE)
if(IDMINT_SANITIZE)
  target_compile_options(idmint_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(idmint_sanitize INTERFACE -fsanitize=address,undefined)
elseif(IDMINT_SANITIZE_THREAD)
  target_compile_options(idmint_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(idmint_sanitize INTERFACE -fsanitize=thread)
endif()

if(WIN32)
  # No mingw runtime DLL travels with our binaries.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# Build-tree only: nothing of this reaches the exported targets.
link_libraries($<BUILD_INTERFACE:idmint_warnings> $<BUILD_INTERFACE:idmint_sanitize>)

# Release builds for shipping: the linker leaves no symbol table behind.
option(IDMINT_STRIP "Strip the module, the allocator library and the tools when linking" OFF)
if(IDMINT_STRIP)
  add_link_options(-s)
endif()

# Optimisation across files when linking, for what ships and what the
# benchmarks measure: a composition runs through many small steps, each in its
# own file. Clang's full form, not the thin one, which inlines fewer of them.
option(IDMINT_LTO "Optimise across files when linking" OFF)
if(IDMINT_LTO)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(lto_flag -flto)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(lto_flag -flto=auto)
  else()
    message(FATAL_ERROR "IDMINT_LTO: no link-time optimisation known for ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # Archives of compiler bitcode need the compiler's own archiver, which
  # indexes their symbols.
  if(NOT CMAKE_CXX_COMPILER_AR OR NOT CMAKE_CXX_COMPILER_RANLIB)
    message(FATAL_ERROR "IDMINT_LTO: the compiler's archiver was not found (llvm-ar, gcc-ar)")
  endif()
  add_compile_options(${lto_flag})
  add_link_options(${lto_flag})
  set(CMAKE_AR "${CMAKE_CXX_COMPILER_AR}")
  set(CMAKE_RANLIB "${CMAKE_CXX_COMPILER_RANLIB}")
endif()

# idmint_program_manifest(<target>) gives one of our Windows programs its
# manifest: it runs as invoker and declares Windows 7 to 11, so that the system
# tells it its own version (a program declaring none is told Windows 8's). The
# module keeps a manifest without them: inside a host, the host's decides.
function(idmint_program_manifest target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/program.rc)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/program.rc PROPERTIES
      OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/program.manifest)
  endif()
endfunction()

# The distribution's build flags (hardening: fortify, stack protector, relro,
# bindnow), as a Debian package build passes them, and the build folders
# mapped out of debugging information and file names, so two builds of one
# source in two places give the same bytes. CMake reads CFLAGS, CXXFLAGS and
# LDFLAGS from the environment itself; this is for builds started without them.
option(IDMINT_DISTRIBUTION_FLAGS "Build with dpkg-buildflags' flags and map build paths" OFF)
if(IDMINT_DISTRIBUTION_FLAGS AND NOT WIN32)
  find_program(IDMINT_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${IDMINT_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  add_compile_options(${flags_CPPFLAGS})
  foreach(flag IN LISTS flags_CFLAGS)
    add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
  endforeach()
  foreach(flag IN LISTS flags_CXXFLAGS)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endforeach()
  add_link_options(${flags_LDFLAGS})
  # The build folder may lie outside the source tree; the later (and the
  # longer) map wins with gcc and clang alike.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

# The build tree's RUNPATH names no folder ($ORIGIN), so installing rewrites it
# in a slot of the same size wherever the tree was built.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
