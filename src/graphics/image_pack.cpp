// The packer, the checker for packed blobs from outside, and the way from PNG
// and JPEG bytes to packed surfaces.
#include "graphics/image_pack.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>

#include "graphics/image_decode.h"
#include "graphics/rotate_scale.h"

namespace vorlax {
namespace {

static_assert(std::endian::native == std::endian::little,
              "packed blobs are little-endian and are written with block copies");

// Alpha below this is transparent; from kOpaqueAlpha up a pixel is opaque.
constexpr uint32_t kVisibleAlpha = 0x10;
constexpr uint32_t kOpaqueAlpha = 0xF0;
// The 13 bits a reader keeps of a row record's length.
constexpr size_t kMaxRowRecord = 0x1FFF;
// The opaque header holds the magic, the header word 8, then width, height and row pitch as 16-bit
// values, followed by two zero bytes; the alpha header stops after width and height, so its rows
// start at 12.
constexpr size_t kOpaqueHeader = 16;
constexpr size_t kAlphaHeader = 12;

uint32_t Alpha(Argb8888 pixel) { return pixel >> 24; }

// Writes the low byte first whatever the host order; Put32 and Get32 build on this 16-bit pair.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}
uint32_t Get16(const uint8_t* at) { return at[0] | (uint32_t{at[1]} << 8); }
uint32_t Get32(const uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }

// Rows are addressed by byte stride, so row_bytes may exceed width * 4; the ptrdiff_t product
// keeps y * row_bytes from overflowing int32 on tall pictures.
const Argb8888* Row(const Argb8888* pixels, int32_t row_bytes, int32_t y) {
  return reinterpret_cast<const Argb8888*>(reinterpret_cast<const uint8_t*>(pixels) +
                                           static_cast<ptrdiff_t>(y) * row_bytes);
}
Argb8888* Row(Argb8888* pixels, int32_t row_bytes, int32_t y) {
  return reinterpret_cast<Argb8888*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * row_bytes);
}

// ---- Ordered dithering ----

// One channel's tables: for each 8-bit value the lower level, the matrix
// threshold below which the level rounds up, and each level's 8-bit value.
struct DitherTables {
  int side = 0;
  uint8_t matrix[16][16] = {};
  uint8_t low[256] = {};
  uint16_t threshold[256] = {};
  uint8_t value[64] = {};
};

// Fills a side x side matrix, side being 2^order, holding each value 0..side*side-1 once: order 3
// gives 8x8 of 0..63, order 4 gives 16x16 of 0..255, the most the uint8_t cells and the 16x16
// array take.
void BuildDither(DitherTables& t, int bits, int order, double weight) {
  t.side = 1 << order;
  for (int row = 0; row < t.side; ++row) {
    for (int column = 0; column < t.side; ++column) {
      int m = 0;
      int r = row;
      int c = column;
      for (int i = 0; i < order; ++i) {
        // The lowest bits of row and column end up at the top of m, so neighbouring cells get
        // thresholds far apart.
        m = (m << 2) | (((r ^ c) & 1) << 1) | (r & 1);
        r >>= 1;
        c >>= 1;
      }
      t.matrix[row][column] = static_cast<uint8_t>(m);
    }
  }
  int levels = 1 << bits;
  for (int v = 0; v < 256; ++v) {
    // A blend of a sine curve and a straight line, lifting the dark end.
    double target = (weight * 255.0 * std::sin(v * (std::numbers::pi / 2) / 255.0) + (1.0 - weight) * v) *
                    (levels - 1) / 256.0;
    // Worked for 5 bits, weight 0.09375, v = 255: target = 255 * 31 / 256 ≈ 30.88, so low is 30
    // and threshold is floor(64 * 0.88) = 56. Target stays below levels - 1, so low + 1 never
    // passes the top level; v = 0 gives threshold 0 and never rounds up.
    double whole = std::floor(target);
    t.low[v] = static_cast<uint8_t>(whole);
    t.threshold[v] = static_cast<uint16_t>(std::floor(t.side * t.side * (target - whole)));
  }
  // Spreads the levels evenly over 0..255; with five bits level 31 maps to 255 and level 16 to
  // 131.
  for (int level = 0; level < levels; ++level) t.value[level] = static_cast<uint8_t>(level * 255 / (levels - 1));
}

// Dithers the channel at `shift` in place; with `translucent_only` pixels
// whose alpha is below 16 or above 239 keep the channel as it is.
void DitherChannel(Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes, int shift,
                   const DitherTables& t, bool translucent_only) {
  // side is a power of two, so masking x and y tiles the matrix across the whole picture.
  int mask = t.side - 1;
  for (int32_t y = 0; y < height; ++y) {
    Argb8888* row = Row(pixels, row_bytes, y);
    const uint8_t* matrix_row = t.matrix[y & mask];
    for (int32_t x = 0; x < width; ++x) {
      Argb8888 pixel = row[x];
      if (translucent_only && (Alpha(pixel) < kVisibleAlpha || Alpha(pixel) >= kOpaqueAlpha)) continue;
      uint32_t v = (pixel >> shift) & 0xFF;
      // Rounds up where the cell's matrix value is below the threshold; threshold 56 on an 8x8
      // matrix rounds up at 56 of every 64 positions.
      uint32_t level = t.low[v] + (matrix_row[x & mask] < t.threshold[v] ? 1u : 0u);
      // Only this channel's byte is replaced; the other three pass through unchanged.
      row[x] = (pixel & ~(0xFFu << shift)) | (uint32_t{t.value[level]} << shift);
    }
  }
}

void Dither(Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes, bool alpha_too) {
  // Built once: the curves are fixed.
  static const auto tables = [] {
    auto built = std::make_unique<DitherTables[]>(3);
    BuildDither(built[0], 5, 3, 0.09375);  // red and blue
    BuildDither(built[1], 6, 4, 0.09375);  // green
    BuildDither(built[2], 5, 3, 0.0625);   // alpha
    return built;
  }();
  // Blue at shift 0 reuses the five-bit red table; green gets six bits and the 16x16 matrix.
  DitherChannel(pixels, width, height, row_bytes, 16, tables[0], false);
  DitherChannel(pixels, width, height, row_bytes, 8, tables[1], false);
  DitherChannel(pixels, width, height, row_bytes, 0, tables[0], false);
  // Alpha is dithered only when asked, and then only on translucent pixels, so pixels already
  // transparent or opaque keep their alpha.
  if (alpha_too) DitherChannel(pixels, width, height, row_bytes, 24, tables[2], true);
}

// ---- Encodings ----

bool AllOpaque(const Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes) {
  // False as soon as one row holds an alpha below 240; a picture whose alphas are all 240 or more
  // therefore takes the opaque encoding, which stores no alpha.
  for (int32_t y = 0; y < height; ++y) {
    const Argb8888* row = Row(pixels, row_bytes, y);
    // No early exit inside the row: the plain loop vectorises.
    uint32_t lowest = 0xFF;
    for (int32_t x = 0; x < width; ++x) lowest = std::min(lowest, Alpha(row[x]));
    if (lowest < kOpaqueAlpha) return false;
  }
  return true;
}

// RgbTo565 by table: each channel's reduced value already in place, so a
// pixel takes three loads and two ORs instead of three multiplies.
struct Reduction {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

// Each table holds RgbTo565 of a pixel with only that channel set, evaluated at compile time
// through kReduction.
constexpr Reduction MakeReduction() {
  Reduction r{};
  for (uint32_t v = 0; v < 256; ++v) {
    r.red[v] = static_cast<uint16_t>(RgbTo565(v << 16));
    r.green[v] = static_cast<uint16_t>(RgbTo565(v << 8));
    r.blue[v] = static_cast<uint16_t>(RgbTo565(v));
  }
  return r;
}

constexpr Reduction kReduction = MakeReduction();

Rgb565 To565(Argb8888 pixel) {
  return static_cast<Rgb565>(kReduction.red[(pixel >> 16) & 0xFF] | kReduction.green[(pixel >> 8) & 0xFF] |
                             kReduction.blue[pixel & 0xFF]);
}

void ConvertRow(const Argb8888* row, int32_t width, Rgb565* out) {
  for (int32_t x = 0; x < width; ++x) out[x] = To565(row[x]);
}

void PackOpaque(const Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes,
                std::vector<uint8_t>& blob) {
  // Rows are padded to a multiple of four bytes: width 3 needs 6 bytes and pads to 8, width 4
  // takes exactly 8.
  size_t pitch = (static_cast<size_t>(width) * 2 + 3) & ~size_t{3};
  // assign zero-fills, so the row padding and the two bytes after the pitch stay zero.
  blob.assign(kOpaqueHeader + pitch * static_cast<size_t>(height), 0);
  Put32(&blob[0], kOpaquePackedMagic);
  Put32(&blob[4], 8);
  Put16(&blob[8], static_cast<uint32_t>(width));
  Put16(&blob[10], static_cast<uint32_t>(height));
  Put16(&blob[12], static_cast<uint32_t>(pitch));
  for (int32_t y = 0; y < height; ++y) {
    const Argb8888* row = Row(pixels, row_bytes, y);
    // Rgb565 words go straight into the blob; the 16-byte header and 4-byte pitch keep each row
    // start 4-byte aligned within the buffer.
    ConvertRow(row, width, reinterpret_cast<Rgb565*>(&blob[kOpaqueHeader + pitch * static_cast<size_t>(y)]));
  }
}

// What one row of the alpha encoding holds.
struct RowCounts {
  size_t ops = 0;
  size_t singles = 0;
  size_t quads = 0;  // colours, four per quad opcode

  // A record starts with three 16-bit fields (length, singles offset, quads offset), then one byte
  // per opcode; singles start at the next even offset, quads at the next multiple of eight. For 3
  // ops, 2 singles and 4 quad colours: singles at 10, quads at (10 + 4 + 7) & ~7 = 16, length 24.
  size_t SinglesOffset() const { return (6 + ops + 1) & ~size_t{1}; }
  size_t QuadsOffset() const { return (SinglesOffset() + 2 * singles + 7) & ~size_t{7}; }
  size_t Length() const { return QuadsOffset() + 2 * quads; }
};

// Where the row's opcodes and colours go; null while only counting.
struct RowOutput {
  uint8_t* ops = nullptr;
  uint8_t* singles = nullptr;
  uint8_t* quads = nullptr;
};

// Walks one row as the alpha encoding splits it. The same walk first counts
// (kWrite false), so that the blob is allocated once at its exact size, and
// then writes straight into it.
template <bool kWrite>
RowCounts EncodeAlphaRow(const Argb8888* row, int32_t width, RowOutput out) {
  RowCounts n;
  // A pixel drawn on its own costs one opcode and one 2-byte colour in the singles list.
  auto single = [&](uint8_t op, Argb8888 colour) {
    if constexpr (kWrite) {
      out.ops[n.ops] = op;
      Put16(out.singles + 2 * n.singles, To565(colour));
    }
    ++n.ops;
    ++n.singles;
  };
  int32_t x = 0;
  while (x < width) {
    // Alpha below 16 or from 240 up is decided by its top four bits alone.
    if ((row[x] >> 28) == 0) {
      int32_t end = x + 1;
      while (end < width && (row[end] >> 28) == 0) ++end;
      // Long runs split into skips of at most 126 pixels, coded as (k + 1) * 2, so each skip
      // opcode is even, at least 4 and at most 254; 300 transparent pixels give 254, 254, 98.
      for (int32_t left = end - x; left > 0;) {
        int32_t k = std::min<int32_t>(left, 126);
        if constexpr (kWrite) out.ops[n.ops] = static_cast<uint8_t>((k + 1) * 2);
        ++n.ops;
        left -= k;
      }
      x = end;
      continue;
    }
    // Four opaque pixels are visible too, so they are always within the
    // current visible run: no need to find where it ends.
    if (x + 4 <= width && ((row[x] & row[x + 1] & row[x + 2] & row[x + 3]) >> 28) == 0xF) {
      if constexpr (kWrite) {
        // Opcode 2 marks a quad; its four colours go to the quads list, 8 bytes in all.
        out.ops[n.ops] = 2;
        uint8_t* quad = out.quads + 2 * n.quads;
        Put16(quad, To565(row[x]));
        Put16(quad + 2, To565(row[x + 1]));
        Put16(quad + 4, To565(row[x + 2]));
        Put16(quad + 6, To565(row[x + 3]));
      }
      ++n.ops;
      // quads counts colours rather than opcodes, matching the 2 bytes per colour in Length.
      n.quads += 4;
      x += 4;
      continue;
    }
    // Visible pixels have alpha 16 or more, so the level is at least 2.
    uint32_t alpha = Alpha(row[x]);
    // Translucent alpha gives a level from 2 to 29 (239 * 32 / 255 = 29), so the opcode 2 * level
    // + 67 is odd, from 71 to 125; alpha 128 gives level 16 and opcode 99. An opaque pixel outside
    // a quad, such as one of a row's last three, gets opcode 1.
    uint32_t level = alpha >= kOpaqueAlpha ? 32 : alpha * 32 / 255;
    single(static_cast<uint8_t>(level == 32 ? 1 : 2 * level + 67), row[x]);
    ++x;
  }
  return n;
}

bool PackAlpha(const Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes,
               std::vector<uint8_t>& blob, std::string* why) {
  // The counting pass comes first, so a row over the limit fails before the blob is allocated, and
  // the blob is then allocated once.
  std::vector<RowCounts> rows(static_cast<size_t>(height));
  size_t total = kAlphaHeader;
  for (int32_t y = 0; y < height; ++y) {
    rows[y] = EncodeAlphaRow<false>(Row(pixels, row_bytes, y), width, {});
    size_t length = rows[y].Length();
    if (length > kMaxRowRecord) {
      if (why) {
        *why = "row " + std::to_string(y) + " packs into " + std::to_string(length) +
               " bytes; a row record holds at most " + std::to_string(kMaxRowRecord);
      }
      return false;
    }
    total += length;
  }
  // Zeroed: the padding between the lists stays zero.
  blob.assign(total, 0);
  Put32(&blob[0], kAlphaPackedMagic);
  // Header word 4 marks the alpha layout for CheckPackedImage; row records follow at offset 12.
  Put32(&blob[4], 4);
  Put16(&blob[8], static_cast<uint32_t>(width));
  Put16(&blob[10], static_cast<uint32_t>(height));
  uint8_t* record = &blob[kAlphaHeader];
  for (int32_t y = 0; y < height; ++y) {
    const Argb8888* row = Row(pixels, row_bytes, y);
    const RowCounts& counts = rows[y];
    // Offsets are relative to the record's start; the next record begins Length bytes further on.
    Put16(record, static_cast<uint32_t>(counts.Length()));
    Put16(record + 2, static_cast<uint32_t>(counts.SinglesOffset()));
    Put16(record + 4, static_cast<uint32_t>(counts.QuadsOffset()));
    RowOutput out{record + 6, record + counts.SinglesOffset(), record + counts.QuadsOffset()};
    // The writing pass repeats the counting walk, so it fills exactly the space counted for this
    // row.
    EncodeAlphaRow<true>(row, width, out);
    record += counts.Length();
  }
  return true;
}

bool Pack(Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes, int32_t flags, Surface& target,
          std::string* why) {
  // The target is emptied and marked bad first, so every early return leaves it that way.
  target.Free();
  target.bad = 1;
  if (width < 1 || height < 1 || width > kPackMaxWidth || height > kPackMaxHeight) {
    if (why) {
      *why = "a " + std::to_string(width) + "x" + std::to_string(height) + " picture cannot be packed (at most " +
             std::to_string(kPackMaxWidth) + "x" + std::to_string(kPackMaxHeight) + ")";
    }
    return false;
  }
  // Width is at most 4095 by now, so width * 4 cannot overflow.
  if (!pixels || row_bytes < width * 4) {
    if (why) *why = "the picture's rows are shorter than its width";
    return false;
  }
  bool keep_alpha = (flags & kPackKeepAlpha) != 0;
  // Pictures narrower than the smallest matrix are left alone.
  if ((flags & kPackDither) && width >= 4) Dither(pixels, width, height, row_bytes, keep_alpha);

  std::vector<uint8_t> blob;
  try {
    // Without kPackKeepAlpha alpha is ignored; with it, the test sees the values left after any
    // dithering.
    if (!keep_alpha || AllOpaque(pixels, width, height, row_bytes)) {
      PackOpaque(pixels, width, height, row_bytes, blob);
    } else if (!PackAlpha(pixels, width, height, row_bytes, blob, why)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    if (why) *why = "no memory to pack the picture";
    return false;
  }
  target.owned = std::move(blob);
  target.pixels = target.owned.data();
  target.packed_size = static_cast<int32_t>(target.owned.size());
  target.width = width;
  target.height = height;
  // Set to width * 2 for both encodings, not to the padded pitch stored in the opaque header.
  target.pitch = width * 2;
  target.storage = SurfaceStorage::kPacked;
  target.bad = 0;
  return true;
}

// Shared failure exit: frees the surface, marks it bad and passes on the reason. Callers give a
// null error when the failing step already wrote its own message.
bool Fail(Surface& surface, std::string* error, std::string reason) {
  surface.Free();
  surface.bad = 1;
  if (error) *error = std::move(reason);
  return false;
}

bool Refuse(std::string* error, const std::string& reason) {
  if (error) *error = "packed image: " + reason;
  return false;
}

// The alpha encoding's row records, each checked against the blob's end.
bool CheckAlphaRows(std::span<const uint8_t> blob, uint32_t width, uint32_t height, std::string* error) {
  // at moves record by record; each length is checked against what remains first, so at never
  // passes the blob's end.
  size_t at = kAlphaHeader;
  for (uint32_t y = 0; y < height; ++y) {
    std::string row = "row " + std::to_string(y);
    if (blob.size() - at < 6) return Refuse(error, row + " starts past the end of the data");
    const uint8_t* record = blob.data() + at;
    size_t length = Get16(record) & kMaxRowRecord;
    size_t singles_offset = Get16(record + 2);
    size_t quads_offset = Get16(record + 4);
    // The length is masked to 13 bits as a reader keeps it; 8 is the smallest record: the 6-byte
    // head, one opcode, and padding up to the even singles offset.
    if (length < 8 || length > blob.size() - at) return Refuse(error, row + " has a bad length");
    if (singles_offset % 2 != 0 || quads_offset % 8 != 0 || singles_offset > quads_offset ||
        quads_offset > length) {
      return Refuse(error, row + " has bad list offsets");
    }
    // Opcode 0 draws a pixel too, so the opcodes end at the width, not at a zero.
    size_t covered = 0;
    size_t singles = 0;
    size_t quads = 0;
    // Decodes as EncodeAlphaRow writes: 2 is a quad of four pixels, an even opcode of 4 or more
    // skips (op - 2) / 2 pixels, and 0 or any odd opcode draws one single. The walk stops once the
    // width is covered, even if the last opcode passes it.
    for (size_t op_at = 6; covered < width; ++op_at) {
      if (op_at >= singles_offset) return Refuse(error, row + " has too few opcodes for its width");
      uint32_t op = record[op_at];
      if (op == 2) {
        ++quads;
        covered += 4;
      } else if (op >= 4 && op % 2 == 0) {
        covered += (op - 2) / 2;
      } else {
        ++singles;
        covered += 1;
      }
    }
    // Each single needs 2 bytes before the quads list, and each quad 8 bytes before the record's
    // end.
    if (singles_offset + 2 * singles > quads_offset) return Refuse(error, row + " has too few single colours");
    if (quads_offset + 8 * quads > length) return Refuse(error, row + " has too few quad colours");
    at += length;
  }
  return true;
}

}  // namespace

bool PackImage(Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes, int32_t flags,
               Surface& target) {
  return Pack(pixels, width, height, row_bytes, flags, target, nullptr);
}

bool SurfaceFromPng(Surface& surface, std::span<const uint8_t> data, float angle, float scale,
                    std::string* error) {
  surface.Free();
  // LoadPng writes its own reason, so the failure path passes a null error to keep it.
  std::optional<Picture32> picture = LoadPng(data, error);
  if (!picture) return Fail(surface, nullptr, {});
  if (angle != 0.0f || scale != 1.0f) {
    std::optional<Picture32> turned = RotateScale(*picture, angle, scale);
    if (!turned) return Fail(surface, error, "the picture cannot be rotated and scaled that way");
    picture = std::move(turned);
  }
  std::string why;
  // Picture32 rows lie end to end, so the stride is width * 4; PNG surfaces always keep alpha and
  // are never dithered.
  if (!Pack(picture->pixels.data(), picture->width, picture->height, picture->width * 4, kPackKeepAlpha, surface,
            &why)) {
    return Fail(surface, error, why);
  }
  return true;
}

bool SurfaceFromJpeg(Surface& surface, std::span<const uint8_t> data, int32_t flags, std::string* error) {
  surface.Free();
  std::optional<PictureRgb> rgb = LoadJpeg(data, error);
  if (!rgb) return Fail(surface, nullptr, {});
  Picture32 picture;
  try {
    picture = WidenToArgb(*rgb);
  } catch (const std::bad_alloc&) {
    return Fail(surface, error, "no memory for the JPEG picture");
  }
  // The RGB copy is dropped before packing, so it is not held alongside the ARGB picture and the
  // blob.
  rgb.reset();
  std::string why;
  // Dithering under kPackDither changes this local ARGB copy only.
  if (!Pack(picture.pixels.data(), picture.width, picture.height, picture.width * 4, flags, surface, &why)) {
    return Fail(surface, error, why);
  }
  return true;
}

bool CheckPackedImage(std::span<const uint8_t> blob, std::string* error) {
  // Twelve bytes cover the magic, header word, width and height that both layouts share.
  if (blob.size() < 12) return Refuse(error, "too short");
  uint32_t magic = Get32(blob.data());
  uint32_t header = Get32(blob.data() + 4);
  uint32_t width = Get16(blob.data() + 8);
  uint32_t height = Get16(blob.data() + 10);
  if (magic != kOpaquePackedMagic && magic != kAlphaPackedMagic) return Refuse(error, "unknown magic number");
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(kPackMaxWidth)) {
    return Refuse(error, "bad size " + std::to_string(width) + "x" + std::to_string(height));
  }
  // The size must fit the surface's int32 packed_size.
  if (blob.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return Refuse(error, "too large");
  if (magic == kAlphaPackedMagic) {
    if (header != 4) return Refuse(error, "bad header length");
    return CheckAlphaRows(blob, width, height, error);
  }
  if (header != 8 || blob.size() < kOpaqueHeader) return Refuse(error, "bad header length");
  size_t pitch = Get16(blob.data() + 12);
  // Same rounding as PackOpaque; bytes after the last row are allowed.
  if (pitch != ((width * 2 + 3) & ~3u)) return Refuse(error, "bad row pitch");
  if (pitch * height > blob.size() - kOpaqueHeader) return Refuse(error, "rows run past the end of the data");
  return true;
}

bool SurfaceFromPackedBlob(Surface& surface, std::span<const uint8_t> blob, std::string* error) {
  surface.Free();
  if (!CheckPackedImage(blob, error)) return Fail(surface, nullptr, {});
  try {
    // Copied into the surface's own storage, so the surface does not depend on the caller's buffer
    // afterwards.
    surface.owned.assign(blob.begin(), blob.end());
  } catch (const std::bad_alloc&) {
    return Fail(surface, error, "no memory for the packed image");
  }
  surface.pixels = surface.owned.data();
  surface.packed_size = static_cast<int32_t>(blob.size());
  surface.width = static_cast<int32_t>(Get16(blob.data() + 8));
  surface.height = static_cast<int32_t>(Get16(blob.data() + 10));
  surface.pitch = surface.width * 2;
  surface.storage = SurfaceStorage::kPacked;
  surface.bad = 0;
  return true;
}

}  // namespace vorlax
