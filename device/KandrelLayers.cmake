# kandrel_layer(<folder> [STATIC] [USES <folders...>] [LIBS <libraries...>])
#
# One layer of the device library, built as the target Kandrel<Folder> from the folder's sources.
# A layer sees its own headers ("<folder>/Name.h"), those of the layers it names under USES and
# the public headers, nothing else: its include root holds links to exactly those folders, so an
# include against the layering does not compile. USES are PRIVATE: a layer names everything it
# includes itself. Layers are object libraries that Kandrel64 collects; STATIC layers are also
# linked by the other deliverables.
set(KANDREL_LAYER_ROOTS ${CMAKE_CURRENT_BINARY_DIR}/layers)
# Where libKandrel64.so is built, and the engines beside it.
set(KANDREL_ENGINE_FOLDER ${CMAKE_CURRENT_BINARY_DIR})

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

# kandrel_engine(<target> <entry>): finishes the shared object <target> as an engine the device
# library loads on first use: one name, <entry>, leaves it, and it lies beside libKandrel64.so,
# where the loader (util/EngineLoading.h) looks.
function(kandrel_engine target entry)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{\n  global:\n    ${entry};\n  local: *;\n};\n")
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${version_script}
    LIBRARY_OUTPUT_DIRECTORY ${KANDREL_ENGINE_FOLDER})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL ${TESSORA_NO_UNDEFINED}
    -Wl,--version-script=${version_script})
endfunction()

# kandrel_engine_parts(<layer folder> <targets...>): the object libraries of an engine, of its
# loader and of its linked stand-in: hidden names, position-independent code, the layer's headers.
function(kandrel_engine_parts folder)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} PUBLIC ${KANDREL_LAYER_ROOTS}/${folder} ${KANDREL_PUBLIC_INCLUDE})
    target_compile_definitions(${target} PUBLIC KANDREL_BUILDING)
    target_link_libraries(${target} PRIVATE KandrelUtil)
  endforeach()
endfunction()
