# kandrel_layer(<folder> [STATIC] [USES <folders...>] [LIBS <libraries...>])
#
# One layer of the device library, built as the target Kandrel<Folder> from the folder's sources.
# A layer sees its own headers ("<folder>/Name.h"), those of the layers it names under USES and
# the public headers, nothing else: its include root holds links to exactly those folders, so an
# include against the layering does not compile. USES are PRIVATE: a layer names everything it
# includes itself. Layers are object libraries that Kandrel64 collects; STATIC layers are also
# linked by the other deliverables.
#
# A layer folder split into rooms (kandrel_layer_rooms) holds one layer per sub-folder,
# kandrel_layer(<folder>/<room> ...): each room is a layer of its own, with its own place in the
# layering, whose headers keep their folder's spelling ("<folder>/Name.h"); its include root
# holds links to its own headers only. USES <folder> names every room of the folder.
set(KANDREL_LAYER_ROOTS ${CMAKE_CURRENT_BINARY_DIR}/layers)
# Where libKandrel64.so is built, and the engines beside it.
set(KANDREL_ENGINE_FOLDER ${CMAKE_CURRENT_BINARY_DIR})

function(kandrel_layer folder)
  cmake_parse_arguments(ARG "STATIC" "" "USES;LIBS" ${ARGN})
  kandrel_layer_target(${folder} target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_STATIC)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} OBJECT ${sources})
  endif()
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  string(REPLACE "/" "_" root_name ${folder})
  set(root ${KANDREL_LAYER_ROOTS}/${root_name})
  file(REMOVE_RECURSE ${root})
  if(folder MATCHES "^([^/]+)/")
    # A room: its own headers, one link each, under its folder's name.
    file(MAKE_DIRECTORY ${root}/${CMAKE_MATCH_1})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${CMAKE_MATCH_1}/${name} SYMBOLIC)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KANDREL_ROOM_ROOTS ${root})
  else()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root} ${KANDREL_PUBLIC_INCLUDE})
  target_compile_definitions(${target} PUBLIC KANDREL_BUILDING)
  set(uses "")
  foreach(used ${ARG_USES})
    get_property(rooms GLOBAL PROPERTY KANDREL_ROOMS_${used})
    if(rooms)
      list(APPEND uses ${rooms})
    else()
      list(APPEND uses ${used})
    endif()
  endforeach()
  foreach(used ${uses})
    kandrel_layer_target(${used} used_target)
    if(NOT TARGET ${used_target})
      message(FATAL_ERROR "device/${folder} uses ${used}, which is not built before it")
    endif()
    target_link_libraries(${target} PRIVATE ${used_target})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KANDREL_LAYERS ${target})
  # For the link check of the layering (tests/device): the layers this one may call.
  set_target_properties(${target} PROPERTIES KANDREL_FOLDER ${folder} KANDREL_USES "${uses}")
  set(KANDREL_LAYER ${target} PARENT_SCOPE)
endfunction()

# kandrel_layer_rooms(<folder> <room>...): the layer folder <folder> split into rooms, each
# sub-folder's kandrel_layer(<folder>/<room> ...) added here in the order given (bottom up). A file
# left beside the rooms would be built by none of them: it stops the configuration.
function(kandrel_layer_rooms folder)
  file(GLOB strays CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(strays)
    message(FATAL_ERROR "device/${folder} holds files in none of its rooms (${ARGN}): ${strays}")
  endif()
  foreach(room ${ARGN})
    add_subdirectory(${room})
    set_property(GLOBAL APPEND PROPERTY KANDREL_ROOMS_${folder} ${folder}/${room})
  endforeach()
endfunction()

# Kandrel<Folder>[<Room>]: the target name of a layer folder ("control/session": KandrelControlSession).
function(kandrel_layer_target folder out)
  string(REPLACE "/" ";" words ${folder})
  set(name Kandrel)
  foreach(word ${words})
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND name ${first}${rest})
  endforeach()
  set(${out} ${name} PARENT_SCOPE)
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
