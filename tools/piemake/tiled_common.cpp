// The parts of reading Tiled maps that XML and JSON share: properties, tile
// data encodings and the names of files a map points to.
#include <zlib.h>

#include <cstring>

#include "piemake/tiled_map.h"
#include "text/base64.h"
#include "text/format.h"

namespace vorlax {

// Linear search. With duplicate names the first property wins; returns null when the name is
// absent.
const TiledProperty* FindProperty(const TiledProperties& properties, std::string_view name) {
  for (const TiledProperty& property : properties)
    if (property.name == name) return &property;
  return nullptr;
}

namespace {

// Inflates zlib or gzip data (zlib tells them apart by their header),
// which must give exactly `expected` bytes. The output grows as the data
// inflates, so a small stream claiming a large layer costs nothing.
bool Inflate(const std::vector<uint8_t>& packed, size_t expected, std::vector<uint8_t>& out, std::string& problem) {
  out.clear();
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // Window bits 15 plus 32 let zlib detect either a zlib or a gzip header.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) {
    problem = "the decompressor could not start";
    return false;
  }
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  int result = Z_OK;
  uint8_t chunk[65536];
  // The loop stops once the output passes expected, so at most one 64 KiB chunk beyond the layer's
  // size is ever held.
  while (result == Z_OK && out.size() <= expected) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  inflateEnd(&stream);
  // Tested before the stream end, so an overlong stream is reported as too many tiles, not as
  // damage.
  if (out.size() > expected) {
    problem = "the compressed tile data holds more tiles than the layer";
    return false;
  }
  // Any other ending, such as input that runs out before the stream ends, counts as damaged data.
  if (result != Z_STREAM_END) {
    problem = "the compressed tile data is damaged or cut short";
    return false;
  }
  if (out.size() != expected) {
    problem = FormatText("the compressed tile data holds %zu bytes, the layer needs %zu", out.size(), expected);
    return false;
  }
  return true;
}

}  // namespace

bool DecodeTileData(std::string_view base64, const std::string& compression, size_t expected,
                    std::vector<uint32_t>& gids, std::string& problem) {
  if (!compression.empty() && compression != "zlib" && compression != "gzip") {
    problem = FormatText("tile data compressed with \"%s\" is not supported (use CSV, or base64 uncompressed, "
                         "zlib or gzip)",
                         compression.c_str());
    return false;
  }
  // Caps the layer at 2^28 tiles, that is 2^30 bytes, so expected * 4 cannot overflow and the
  // buffer stays bounded.
  if (expected > (size_t{1} << 28)) {
    problem = "a layer of more than 2^28 tiles";
    return false;
  }
  std::vector<uint8_t> bytes = DecodeBase64(base64, kStandardBase64);
  size_t needed = expected * 4;
  // Compressed data must inflate to exactly the layer's size; uncompressed data is checked on its
  // own just below.
  if (!compression.empty()) {
    std::vector<uint8_t> plain;
    if (!Inflate(bytes, needed, plain, problem)) return false;
    bytes = std::move(plain);
  }
  if (bytes.size() != needed) {
    problem = FormatText("the tile data holds %zu bytes, the layer needs %zu (4 per tile)", bytes.size(), needed);
    return false;
  }
  gids.resize(expected);
  for (size_t i = 0; i < expected; ++i) {
    const uint8_t* b = bytes.data() + i * 4;
    // Tile numbers are stored little-endian: bytes 01 00 00 80 give 0x80000001, tile 1 with a flip
    // bit set.
    gids[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  return true;
}

// Accepts unsigned decimal numbers separated by commas, with spaces, tabs and line breaks around
// them. Text of whitespace alone gives no numbers and succeeds. A sign or any other character
// fails.
bool ParseCsvTileData(std::string_view text, std::vector<uint32_t>& gids, std::string& problem) {
  gids.clear();
  size_t i = 0;
  auto skip_space = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  };
  skip_space();
  while (i < text.size()) {
    uint64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      // Checked after each digit, so the 64-bit value never overflows before the 32-bit limit is
      // caught.
      if (value > UINT32_MAX) {
        problem = "a tile number beyond 32 bits in the CSV data";
        return false;
      }
      ++i;
      ++digits;
    }
    if (digits == 0) {
      problem = FormatText("\"%c\" where the CSV data wants a tile number", text[i]);
      return false;
    }
    gids.push_back(static_cast<uint32_t>(value));
    skip_space();
    if (i < text.size()) {
      if (text[i] != ',') {
        problem = FormatText("\"%c\" where the CSV data wants a comma", text[i]);
        return false;
      }
      ++i;
      skip_space();
      // Tiled ends rows with a comma; only the very last number has none.
      if (i == text.size()) {
        problem = "the CSV data ends with a comma";
        return false;
      }
    }
  }
  return true;
}

// Keeps the trailing separator so JoinTiledPath can simply append: "maps/a.tmx" gives "maps/", and
// a bare name gives "".
std::string FolderOfTiledPath(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string JoinTiledPath(const std::string& folder, const std::string& name) {
  // A leading separator or a drive colon at index 1, as in "C:x.png", marks a name as absolute;
  // other names are appended to the folder.
  bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  return absolute ? name : folder + name;
}

}  // namespace vorlax
