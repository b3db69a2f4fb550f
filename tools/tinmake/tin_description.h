// The text description of a sprite source (docs/tinmake.md): read into a
// TIN record, and printed back from one. Line-oriented: one keyword a line,
// "#" starts a comment, indentation is for the reader only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/tin_file.h"

namespace vorlax {

// An image line: where its picture is read from, and its kind when the line
// gives one (otherwise the picture's signature decides).
struct DescribedPicture {
  std::string file;  // as written, relative to the description's folder
  int line = 0;
  std::optional<int32_t> kind;
};

struct TinDescription {
  TinFile file;  // image kinds not yet settled; offsets and lengths unused
  std::vector<DescribedPicture> pictures;  // one per image, in image order
};

struct DescriptionParse {
  std::optional<TinDescription> description;
  std::string error;  // "NAME:LINE: message"
};

// `name` is used in messages only. Every count is checked against the
// format's limits, and every frame's image number against the image list
// (unless the description holds "allow-empty-frames").
DescriptionParse ParseTinDescription(std::string_view text, const std::string& name);

// The description that builds `file` again byte for byte, given the TIN
// bytes it was read from (to tell each picture's kind by its signature)
// and the file name chosen for each image's picture.
std::string PrintTinDescription(const TinFile& file, std::span<const uint8_t> tin_bytes,
                                const std::vector<std::string>& picture_files);

}  // namespace vorlax
