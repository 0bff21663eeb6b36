# tessora_subsystem(<folder> [SELF_CONTAINED] [ON_FIRST_USE] [USES <folder>...] [SEES <folder>...]
#                   [LIBS <libraries>...] [FOLDERS <sub-folder>...])
#
# Builds app/<folder> (its .cpp, .h and .ui files) into the static library Tessora_<folder>. A
# folder below a subsystem ("chart/measuring") builds Tessora_chart_measuring, included as
# "chart/measuring/Name.h"; its parent gathers such parts in one target (tessora_subsystem_parts).
# SELF_CONTAINED: the subsystem needs neither device library nor report library (a folder that
# other programs can embed).
# ON_FIRST_USE: the program does not link the subsystem; it loads it as a plugin when first needed.
# Headers are included as "<folder>/Name.h". A subsystem sees the headers of the folders it names
# under USES (and of what they name), never the others: an include against the layering does not
# build. SEES gives the headers of a folder without its library (the interface of an ON_FIRST_USE
# subsystem). tests/include_layers.py checks the same rule on the sources themselves, edge by edge.
# A folder split into rooms (tessora_subsystem_rooms) declares each room as "<folder>/<room>",
# builds Tessora_<folder>_<room>, and keeps its headers' spelling "<folder>/Name.h".
# FOLDERS: the subsystem's files lie (also) in these sub-folders, one target all the same, for a
# folder whose concerns call each other both ways; its headers keep the spelling "<folder>/Name.h".
set(TESSORA_SUBSYSTEM_TARGETS "" CACHE INTERNAL "")
set(TESSORA_SUBSYSTEM_ROOTS ${CMAKE_BINARY_DIR}/app-include)

function(tessora_subsystem folder)
  cmake_parse_arguments(arg "SELF_CONTAINED;ON_FIRST_USE" "" "USES;SEES;LIBS;FOLDERS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  set(target Tessora_${name})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS arg_FOLDERS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(patterns)
  foreach(dir IN LISTS dirs)
    list(APPEND patterns ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${target} STATIC ${sources})
  # (An outside project that embeds a self-contained subsystem lays its code out as it likes.)
  if(COMMAND tessora_functions_in_sections)
    tessora_functions_in_sections(${target})
  endif()

  # A root of our own holding only this folder, so that "<folder>/X.h" resolves for this
  # subsystem and its users and for nobody else. A room's root holds a link to each of its own
  # headers under its folder's name.
  set(root ${TESSORA_SUBSYSTEM_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  set(spelling)
  if(DEFINED TESSORA_ROOMS_OF AND folder MATCHES "^${TESSORA_ROOMS_OF}/")
    set(spelling ${TESSORA_ROOMS_OF})
  elseif(arg_FOLDERS)
    set(spelling ${folder})
  endif()
  if(spelling)
    file(MAKE_DIRECTORY ${root}/${spelling})
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.h$")
        get_filename_component(header ${source} NAME)
        file(CREATE_LINK ${source} ${root}/${spelling}/${header} SYMBOLIC)
      endif()
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  # The forms' generated headers ("ui_<form>.h") belong to the subsystem's interface too.
  target_include_directories(${target} PUBLIC ${root} ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
  set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${dirs}")

  set(used)
  foreach(dep IN LISTS arg_USES)
    string(REPLACE "/" "_" dep_name ${dep})
    if(NOT TARGET Tessora_${dep_name})
      message(FATAL_ERROR "app/${folder} uses ${dep}, which is not built before it")
    endif()
    list(APPEND used Tessora_${dep_name})
  endforeach()
  if(arg_SELF_CONTAINED)
    target_link_libraries(${target} PUBLIC Qt6::Widgets ${used} ${arg_LIBS})
  else()
    target_link_libraries(${target} PUBLIC Qt6::Widgets Kandrel64 Kandrelvlt64 ${used} ${arg_LIBS})
  endif()
  foreach(seen IN LISTS arg_SEES)
    string(REPLACE "/" "_" seen_name ${seen})
    target_include_directories(${target} PUBLIC ${TESSORA_SUBSYSTEM_ROOTS}/${seen_name})
  endforeach()
  if(NOT arg_ON_FIRST_USE)
    set(TESSORA_SUBSYSTEM_TARGETS ${TESSORA_SUBSYSTEM_TARGETS} ${target} CACHE INTERNAL "")
  endif()
endfunction()

# tessora_subsystem_parts(<folder> <part>...)
#
# A subsystem split into sub-folders, each its own tessora_subsystem(<folder>/<part> ...) added here
# in the order given (bottom up). Tessora_<folder> stands for all parts, so that "USES <folder>"
# names the whole subsystem.
function(tessora_subsystem_parts folder)
  set(parts)
  foreach(part IN LISTS ARGN)
    add_subdirectory(${part})
    list(APPEND parts Tessora_${folder}_${part})
  endforeach()
  add_library(Tessora_${folder} INTERFACE)
  target_link_libraries(Tessora_${folder} INTERFACE ${parts})
endfunction()

# tessora_subsystem_rooms(<folder> <room>...)
#
# A subsystem split into rooms by concern, each its own tessora_subsystem(<folder>/<room> ...) added
# here in the order given (bottom up), whose headers keep the folder's spelling "<folder>/Name.h".
# Tessora_<folder> stands for all rooms, so that "USES <folder>" names the whole subsystem. A file
# left beside the rooms would be built by none of them: it stops the configuration.
function(tessora_subsystem_rooms folder)
  file(GLOB strays CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(strays)
    message(FATAL_ERROR "app/${folder} holds files in none of its rooms (${ARGN}): ${strays}")
  endif()
  # Seen by tessora_subsystem in each room's folder.
  set(TESSORA_ROOMS_OF ${folder})
  tessora_subsystem_parts(${folder} ${ARGN})
endfunction()
