# Fails when a line piemake wrote for a level's tiles is missing from the
# game's Assets.def, so that a changed level cannot pack stale tiles.
#   cmake -DTILES_DEF=level.tiles.def -DASSETS_DEF=Assets.def -P check_tile_lines.cmake
file(STRINGS ${TILES_DEF} tile_lines REGEX "^#define")
file(READ ${ASSETS_DEF} assets)
foreach(line IN LISTS tile_lines)
  string(FIND "${assets}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${ASSETS_DEF} lacks a tile line piemake wrote:\n  ${line}\n"
                        "Copy the lines of ${TILES_DEF} into it.")
  endif()
endforeach()
