# Warnings, sanitizers and the platform forwarders shared by every target.

# idmint_platform_sources(<var> <dir> <name>...) appends <dir>/<name>_<platform>.cpp.
function(idmint_platform_sources var dir)
  set(list ${${var}})
  foreach(name IN LISTS ARGN)
    list(APPEND list ${dir}/${name}_${IDMINT_PLATFORM}.cpp)
  endforeach()
  set(${var} ${list} PARENT_SCOPE)
endfunction()

add_library(idmint_warnings INTERFACE)
target_compile_options(idmint_warnings INTERFACE -Wall -Wextra -Werror)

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
