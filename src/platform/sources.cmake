# The platform layer: the seam, critical sections, the runtime library's clock
# and generator, the system's entropy.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(sources ${dir}/processor_features.cpp)
idmint_platform_sources(sources ${dir} syscalls)
if(WIN32)
  set(libs iphlpapi shell32 advapi32 bcrypt ole32 uuid oleaut32 ws2_32 version user32)
else()
  idmint_platform_sources(sources ${dir} critical_section crt attribute_file)
  set(libs pthread dl)
endif()
idmint_layer(platform SOURCES ${sources} LIBS ${libs})

# The POSIX seam's defaults name stand-ins that the layers above define beside
# the code that uses them, so the table is linked beside the layers (objects
# ahead of their archives), never inside the platform library.
if(NOT WIN32)
  add_library(idmint_seam_defaults OBJECT ${dir}/syscall_defaults_posix.cpp)
  target_link_libraries(idmint_seam_defaults PRIVATE idmint_platform_layer)
endif()
