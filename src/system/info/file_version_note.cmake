# idmint_file_version_note(<target> <major.minor.build.revision>) writes the
# version into an ELF note of the shared object <target>, where
# read_file_version finds it on POSIX systems (file_version_posix.cpp).
set(IDMINT_FILE_VERSION_NOTE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/file_version_note.c.in)

function(idmint_file_version_note target version)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "file version of ${target} needs four parts: ${version}")
  endif()
  list(GET parts 0 IDMINT_NOTE_MAJOR)
  list(GET parts 1 IDMINT_NOTE_MINOR)
  list(GET parts 2 IDMINT_NOTE_BUILD)
  list(GET parts 3 IDMINT_NOTE_REVISION)
  set(IDMINT_NOTE_TARGET ${target})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_file_version_note.c)
  configure_file(${IDMINT_FILE_VERSION_NOTE_TEMPLATE} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
