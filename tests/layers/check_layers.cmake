# The layer check: a source file under src/<folder>/ may include headers of
# its own folder and of the folders below it in this list, never of one
# above it; and nothing outside platform/ includes SDL or <windows.h>.
#   cmake -DSOURCE_ROOT=<folder holding src/> -P check_layers.cmake
# Exits non-zero and lists every offending include.
set(layers host natives debug vm graphics sound assets prefs scriptlib messages platform text)

if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "check_layers: SOURCE_ROOT is not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT}/src ${SOURCE_ROOT}/src/*.h ${SOURCE_ROOT}/src/*.cpp ${SOURCE_ROOT}/src/*.def)
if(NOT sources)
  message(FATAL_ERROR "check_layers: no sources under ${SOURCE_ROOT}/src")
endif()

set(problems 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND layers ${folder} folder_rank)
  if(folder_rank EQUAL -1)
    message(SEND_ERROR "${source}: the folder '${folder}' is not in the layer list")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_ROOT}/src/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
      set(target ${CMAKE_MATCH_1})
      list(FIND layers ${target} target_rank)
      # Includes of folders that are not layers (none today) are not judged.
      if(NOT target_rank EQUAL -1 AND target_rank LESS folder_rank)
        message(SEND_ERROR "${source}: ${folder}/ includes the higher folder ${target}/: ${line}")
        math(EXPR problems "${problems} + 1")
      endif()
    endif()
    if(NOT folder STREQUAL "platform" AND line MATCHES "[\"<](SDL2?/|SDL[_.a-z]*\\.h|windows\\.h)")
      message(SEND_ERROR "${source}: only platform/ may include the operating system's headers: ${line}")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "check_layers: ${problems} include(s) break the layers")
endif()
list(LENGTH sources count)
message(STATUS "check_layers: ${count} files keep to their layers")
