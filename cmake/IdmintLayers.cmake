# The module's code in layers: each folder of src/ named in IDMINT_LAYERS is one
# target that may include and link only the layers it names, all of them lower
# in that list. A layer compiles against an include folder of its own in the
# build tree, holding links to its folder and to those of the layers it may
# use, so a header of a layer above it is not found: such an include does not
# build (tests/layers checks this).

# idmint_layer_root(<layer> [USES <lower layer>...]) makes the layer's include
# folder and sets IDMINT_LAYER_ROOT in the caller to it.
function(idmint_layer_root layer)
  cmake_parse_arguments(L "" "" "USES" ${ARGN})
  list(FIND IDMINT_LAYERS ${layer} rank)
  if(rank EQUAL -1)
    message(FATAL_ERROR "${layer} is not a layer of IDMINT_LAYERS: ${IDMINT_LAYERS}")
  endif()
  set(visible ${layer})
  foreach(used IN LISTS L_USES)
    list(FIND IDMINT_LAYERS ${used} used_rank)
    if(used_rank EQUAL -1 OR NOT used_rank LESS rank)
      message(FATAL_ERROR "layer ${layer} may not use ${used}: it is not below it in ${IDMINT_LAYERS}")
    endif()
    get_property(used_visible GLOBAL PROPERTY IDMINT_LAYER_VISIBLE_${used})
    list(APPEND visible ${used_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY IDMINT_LAYER_VISIBLE_${layer} ${visible})

  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS visible)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(IDMINT_LAYER_ROOT ${root} PARENT_SCOPE)
endfunction()

# idmint_layer(<layer> SOURCES <file>... [USES <lower layer>...] [LIBS <library>...])
# builds the static library idmint_<layer>_layer.
function(idmint_layer layer)
  cmake_parse_arguments(L "" "" "SOURCES;USES;LIBS" ${ARGN})
  idmint_layer_root(${layer} USES ${L_USES})
  add_library(idmint_${layer}_layer STATIC ${L_SOURCES})
  target_include_directories(idmint_${layer}_layer PUBLIC ${IDMINT_LAYER_ROOT} ${PROJECT_SOURCE_DIR}/include)
  list(TRANSFORM L_USES PREPEND idmint_ OUTPUT_VARIABLE used_targets)
  list(TRANSFORM used_targets APPEND _layer)
  target_link_libraries(idmint_${layer}_layer PUBLIC ${used_targets} ${L_LIBS})
endfunction()
