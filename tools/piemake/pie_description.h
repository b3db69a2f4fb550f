// The text description of a tile map (docs/piemake.md): read into PIE
// records, and printed back from them. Line-oriented: one statement a line,
// "#" starts a comment, indentation is for the reader only.
//
//   layer COLUMNS ROWS tile WIDTH HEIGHT [attributes]
//     row ID ID ...            (ROWS lines of COLUMNS tile ids each)
//   object [class "NAME"] [asset ID] [animation ID] [at X Y] [layer N]
//          [extra "TEXT"] [unused A B C]
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "graphics/pie_file.h"

namespace vorlax {

struct PieDescriptionParse {
  std::optional<PieFile> file;
  std::string error;  // "NAME:LINE: message"
};

// `name` is used in messages only. Everything the engine's reader would
// refuse is refused here with its line.
PieDescriptionParse ParsePieDescription(std::string_view text, const std::string& name);

// The description that builds `file` again byte for byte (reserved fields
// are 0 and an extra-text flag 1 in what piemake writes).
std::string PrintPieDescription(const PieFile& file);

}  // namespace vorlax
