# The COM module file: idmint.dll (PE32, imports only hollin_ui.dll and system
# DLLs) or libidmint.so (exports only the four entry points). Its own sources
# are the com layer, and it carries all of the layers below it. It lands in
# the build tree's one output folder, beside its allocator library and the
# programs that load it.
set(dir ${CMAKE_CURRENT_LIST_DIR})
idmint_layer_root(com USES identity host system text runtime platform)

add_library(idmint SHARED
  ${dir}/class_factory.cpp
  ${dir}/class_table.cpp
  ${dir}/ct_peer_id.cpp
  ${dir}/download_lib_plugin.cpp
  ${dir}/module_exports.cpp
  ${dir}/registration.cpp
  ${dir}/module_entry_${IDMINT_PLATFORM}.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/runtime/allocation_hooks.cpp)
target_include_directories(idmint PRIVATE ${IDMINT_LAYER_ROOT})
# The module carries every layer whole, wherever a layer appears on its link
# line.
target_link_libraries(idmint PRIVATE idmint_core hollin_ui)
set_property(TARGET idmint PROPERTY LINK_LIBRARY_OVERRIDE
  "WHOLE_ARCHIVE,idmint_identity_layer,idmint_host_layer,idmint_system_layer,idmint_text_layer,idmint_runtime_layer,idmint_platform_layer")

if(WIN32)
  target_sources(idmint PRIVATE ${dir}/idmint.def ${dir}/idmint.rc)
  set_target_properties(idmint PROPERTIES PREFIX "" OUTPUT_NAME idmint)
  set_source_files_properties(${dir}/idmint.rc PROPERTIES
    OBJECT_DEPENDS ${dir}/idmint.manifest)
else()
  set_target_properties(idmint PROPERTIES OUTPUT_NAME idmint LINK_DEPENDS ${dir}/idmint.map)
  target_link_options(idmint PRIVATE -Wl,--version-script=${dir}/idmint.map -Wl,-Bsymbolic)
  # Installed, the module finds libhollin_ui.so beside itself, wherever the
  # two are copied together.
  set_target_properties(idmint PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} INSTALL_RPATH "$ORIGIN")
endif()
# Hosts that link or load the module get the public header with it.
target_include_directories(idmint INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
