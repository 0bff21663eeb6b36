# tessora_shared_core(<target> <alias> SOURCES <files>... [PUBLIC <libraries>...] [PRIVATE <libraries>...])
#
# A Qt-free static library of app/ that the program and the report library both link. Its headers
# are included as "<alias>/Name.h" through an include root of its own; its symbols stay hidden in
# the shared libraries that link it. tests/include_layers.py learns the alias from this call.
function(tessora_shared_core target alias)
  cmake_parse_arguments(arg "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} STATIC ${arg_SOURCES})
  tessora_functions_in_sections(${target})
  set(root ${CMAKE_BINARY_DIR}/core-include/${alias})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${alias} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  if(arg_PUBLIC)
    target_link_libraries(${target} PUBLIC ${arg_PUBLIC})
  endif()
  if(arg_PRIVATE)
    target_link_libraries(${target} PRIVATE ${arg_PRIVATE})
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
