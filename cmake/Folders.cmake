# Every folder of ours is a target whose headers are included from the repository root
# ("plugin/hierarchy/ostrod_node.h"), and only by the targets that link it. A folder is seen
# through an include root of its own in the build tree that holds just that folder, so a header of
# a folder the target does not depend on is not found: a wrong dependency fails to build.
function(ostrod_folder target folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
