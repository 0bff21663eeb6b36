# kandrel_layer(<folder> [STATIC] [USES <folders...>] [LIBS <libraries...>])
#
# One layer of the device library, built as the target Kandrel<Folder> from the folder's sources.
# A layer sees its own headers ("<folder>/Name.h"), those of the layers it names under USES and
# the public headers, nothing else: its include root holds links to exactly those folders, so an
# include against the layering does not compile. USES are PRIVATE: a layer names everything it
# includes itself. Layers are object libraries that Kandrel64 collects; STATIC layers are also
# linked by the other deliverables.
set(KANDREL_LAYER_ROOTS ${CMAKE_CURRENT_BINARY_DIR}/layers)

function(kandrel_layer folder)
  cmake_parse_arguments(ARG "STATIC" "" "USES;LIBS" ${ARGN})
  kandrel_layer_target(${folder} target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(ARG_STATIC)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} OBJECT ${sources})
  endif()
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  set(root ${KANDREL_LAYER_ROOTS}/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root} ${KANDREL_PUBLIC_INCLUDE})
  target_compile_definitions(${target} PUBLIC KANDREL_BUILDING)
  foreach(used ${ARG_USES})
    kandrel_layer_target(${used} used_target)
    target_link_libraries(${target} PRIVATE ${used_target})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KANDREL_LAYERS ${target})
  # For the link check of the layering (tests/device): the layers this one may call.
  set_target_properties(${target} PROPERTIES KANDREL_USES "${ARG_USES}")
  set(KANDREL_LAYER ${target} PARENT_SCOPE)
endfunction()

# Kandrel<Folder>: the target name of a layer folder.
function(kandrel_layer_target folder out)
  string(SUBSTRING ${folder} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${folder} 1 -1 rest)
  set(${out} Kandrel${first}${rest} PARENT_SCOPE)
endfunction()
