#include "graphics/blit.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorlax {

// Colours are read from the blob by copying their bytes, which is their value
// only on a little-endian machine (every target we build for).
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kSpreadMask = 0x07E0F81Fu;
constexpr size_t kOpaqueHeaderBytes = 16;
constexpr size_t kAlphaHeaderBytes = 12;
constexpr size_t kRowRecordHeaderBytes = 6;
// Row records give their length in 13 bits; the bits above are flags.
constexpr uint32_t kRowLengthMask = 0x1FFF;

uint32_t ReadU16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | (ReadU16(p + 2) << 16); }

Rgb565 LoadPixel(const uint8_t* p) {
  Rgb565 pixel;
  std::memcpy(&pixel, p, sizeof pixel);
  return pixel;
}

// The visible area in destination pixels, right and bottom exclusive.
struct Area {
  int32_t left, top, right, bottom;
};

// Destination ∩ clip ∩ picture; false when empty. The picture's far edges are
// computed in 64 bits so that a position near the int range cannot wrap.
bool VisibleArea(const Surface& destination, int32_t x, int32_t y, const ClipRect* clip, int64_t width,
                 int64_t height, Area& area) {
  int64_t left = 0, top = 0, right = destination.width, bottom = destination.height;
  if (clip) {
    left = std::max<int64_t>(left, clip->left);
    top = std::max<int64_t>(top, clip->top);
    right = std::min<int64_t>(right, clip->right);
    bottom = std::min<int64_t>(bottom, clip->bottom);
  }
  if (left >= right || top >= bottom) return false;
  left = std::max<int64_t>(left, x);
  top = std::max<int64_t>(top, y);
  right = std::min<int64_t>(right, x + width);
  bottom = std::min<int64_t>(bottom, y + height);
  if (left >= right || top >= bottom) return false;
  area = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
          static_cast<int32_t>(bottom)};
  return true;
}

// The shared blend on spread words; the compiler keeps the whole pixel in one
// 32-bit lane, so a block of these becomes a few vector multiplies.
inline Rgb565 BlendSpread(uint32_t source, uint32_t destination, uint32_t level) {
  uint32_t s = (source | (source << 16)) & kSpreadMask;
  uint32_t d = (destination | (destination << 16)) & kSpreadMask;
  uint32_t r = (d + (((s - d) * level) >> 5)) & kSpreadMask;
  return static_cast<Rgb565>(r | (r >> 16));
}

// A fixed count, so that GCC's -O2 vectoriser (which will not add a scalar
// tail of its own) takes the loop whole.
constexpr int32_t kBlendBlock = 16;

inline void BlendBlock(Rgb565* destination, const uint8_t* source, uint32_t level) {
  Rgb565 s[kBlendBlock];
  Rgb565 d[kBlendBlock];
  std::memcpy(s, source, sizeof s);
  std::memcpy(d, destination, sizeof d);
  for (int32_t i = 0; i < kBlendBlock; ++i) d[i] = BlendSpread(s[i], d[i], level);
  std::memcpy(destination, d, sizeof d);
}

// `count` source pixels over the destination at one level.
void BlendRow(Rgb565* destination, const uint8_t* source, int32_t count, uint32_t level) {
  int32_t i = 0;
  for (; i + kBlendBlock <= count; i += kBlendBlock) BlendBlock(destination + i, source + 2 * i, level);
  for (; i < count; ++i) destination[i] = BlendSpread(LoadPixel(source + 2 * i), destination[i], level);
}

// The opaque encoding: a 16-byte header, then rows of `pitch` bytes.
void BlitOpaque(Surface& destination, int32_t x, int32_t y, const ClipRect* clip, const uint8_t* blob,
                size_t size, const BlitParams& params) {
  if (size < kOpaqueHeaderBytes) return;
  size_t data = 8 + size_t{ReadU32(blob + 4)};
  int32_t width = static_cast<int32_t>(ReadU16(blob + 8));
  int32_t height = static_cast<int32_t>(ReadU16(blob + 10));
  size_t pitch = ReadU16(blob + 12);
  size_t row_bytes = size_t(width) * 2;
  if (pitch < row_bytes || pitch == 0 || data > size || size - data < row_bytes) return;
  // Rows past the blob's end are left out rather than read.
  size_t rows = (size - data - row_bytes) / pitch + 1;
  height = static_cast<int32_t>(std::min<size_t>(size_t(height), rows));

  Area area;
  if (!VisibleArea(destination, x, y, clip, width, height, area)) return;

  uint32_t level = 32;
  if (params.mode == BlitMode::kTranslucent) {
    // Levels 1..30 map onto 1..30 of 32 here; 31 and above are opaque.
    int32_t k = std::clamp(params.level, 0, 31);
    level = std::min(32, k * 32 / 31);
    if (level == 0) return;
  }
  const int32_t count = area.right - area.left;
  const uint8_t* source =
      blob + data + size_t(area.top - y) * pitch + size_t(area.left - x) * 2;
  for (int32_t row = area.top; row < area.bottom; ++row, source += pitch) {
    Rgb565* out = destination.Row(row) + area.left;
    if (level == 32) {
      std::memcpy(out, source, size_t(count) * 2);
    } else {
      BlendRow(out, source, count, level);
    }
  }
}

struct Style {
  Rgb565 tint;
  uint32_t level;
};

template <BlitMode kMode>
inline Rgb565 OpaquePixel(Rgb565 s, Rgb565 d, const Style& style) {
  if constexpr (kMode == BlitMode::kNormal) {
    return s;
  } else if constexpr (kMode == BlitMode::kTint) {
    return Tint565(s, style.tint);
  } else if constexpr (kMode == BlitMode::kTranslucent) {
    return BlendSpread(s, d, style.level);
  } else {
    return BlendSpread(Tint565(s, style.tint), d, style.level);
  }
}

// `e` is the pixel's own level. Opcodes outside those the packer writes give
// levels outside 0..32: the result is then meaningless but well defined.
template <BlitMode kMode>
inline Rgb565 TranslucentPixel(Rgb565 s, Rgb565 d, int32_t e, const Style& style) {
  if constexpr (kMode == BlitMode::kNormal) {
    return BlendSpread(s, d, static_cast<uint32_t>(e));
  } else if constexpr (kMode == BlitMode::kTint) {
    return BlendSpread(Tint565(s, style.tint), d, static_cast<uint32_t>(e));
  } else if constexpr (kMode == BlitMode::kTranslucent) {
    return BlendSpread(s, d, static_cast<uint32_t>((static_cast<int32_t>(style.level) * e) >> 5));
  } else {
    return BlendSpread(Tint565(s, style.tint), d,
                       static_cast<uint32_t>((static_cast<int32_t>(style.level) * e) >> 5));
  }
}

inline int32_t TranslucentLevel(uint32_t opcode) { return static_cast<int32_t>((opcode - 2) >> 1) - 32; }

inline bool IsTranslucent(uint32_t opcode) { return (opcode & 1) && opcode != 1; }

// Whether the eight opcodes at `p` are all translucent: all odd and none 1,
// tested eight at once (an odd byte shifted down one is zero only for 1).
inline bool EightTranslucent(const uint8_t* p) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  uint64_t codes;
  std::memcpy(&codes, p, 8);
  const uint64_t halves = (codes >> 1) & 0x7F7F7F7F7F7F7F7Fu;
  const bool any_zero = ((halves - kOnes) & ~halves & 0x8080808080808080u) != 0;
  return (codes & kOnes) == kOnes && !any_zero;
}

// A block of translucent pixels: colours from `colours`, levels from the
// opcodes at `opcodes`.
template <BlitMode kMode>
inline void TranslucentBlock(Rgb565* destination, const uint8_t* colours, const uint8_t* opcodes,
                             const Style& style) {
  Rgb565 s[kBlendBlock];
  Rgb565 d[kBlendBlock];
  std::memcpy(s, colours, sizeof s);
  std::memcpy(d, destination, sizeof d);
  for (int32_t i = 0; i < kBlendBlock; ++i) {
    d[i] = TranslucentPixel<kMode>(s[i], d[i], TranslucentLevel(opcodes[i]), style);
  }
  std::memcpy(destination, d, sizeof d);
}

// `count` translucent pixels, as above.
template <BlitMode kMode>
void BlendTranslucentRun(Rgb565* destination, const uint8_t* colours, const uint8_t* opcodes, int32_t count,
                         const Style& style) {
  int32_t i = 0;
  for (; i + kBlendBlock <= count; i += kBlendBlock) {
    TranslucentBlock<kMode>(destination + i, colours + 2 * i, opcodes + i, style);
  }
  for (; i < count; ++i) {
    destination[i] =
        TranslucentPixel<kMode>(LoadPixel(colours + 2 * i), destination[i], TranslucentLevel(opcodes[i]), style);
  }
}

// One row record drawn into `out`, the destination pixel of picture column
// `left`; only picture columns left..right-1 are touched. Offsets count from
// the record's first byte; `available` is how many bytes of the blob follow
// it. kChecked tests every read against `available` (and gives up on the
// row at the first one that would pass it); the unchecked walk is used when
// even a row of nothing but single or quad pixels could not reach the end.
// Each opcode covers at least one pixel, so a walk reads at most `width`
// opcodes, singles and quad pixels.
template <BlitMode kMode, bool kChecked>
void DrawAlphaRow(const uint8_t* record, size_t available, Rgb565* out, int32_t left, int32_t right,
                  const Style& style) {
  size_t op = kRowRecordHeaderBytes;
  size_t single = ReadU16(record + 2);
  size_t quad = ReadU16(record + 4);
  int32_t column = 0;

  // Up to the left edge: colours are passed over; a quad that straddles the
  // edge draws its part from `left` on. A run that straddles simply ends
  // past it.
  while (column < left) {
    if (kChecked && op >= available) return;
    uint32_t code = record[op++];
    if (code == 2) {
      if (column + 4 > left) {
        if (kChecked && quad + 8 > available) return;
        int32_t stop = std::min(4, right - column);
        for (int32_t i = left - column; i < stop; ++i) {
          Rgb565& d = out[column + i - left];
          d = OpaquePixel<kMode>(LoadPixel(record + quad + 2 * i), d, style);
        }
        quad += 8;
        column += 4;
        break;
      }
      quad += 8;
      column += 4;
    } else if (code < 2 || (code & 1)) {
      single += 2;
      column += 1;
    } else {
      column += static_cast<int32_t>((code - 2) >> 1);
    }
  }

  while (column < right) {
    if (kChecked && op >= available) return;
    uint32_t code = record[op++];
    Rgb565* d = out + (column - left);
    if (code == 2) {
      if (kChecked && quad + 8 > available) return;
      if (column + 4 <= right) {
        if constexpr (kMode == BlitMode::kNormal) {
          std::memcpy(d, record + quad, 8);
        } else {
          for (int32_t i = 0; i < 4; ++i) d[i] = OpaquePixel<kMode>(LoadPixel(record + quad + 2 * i), d[i], style);
        }
      } else {
        for (int32_t i = 0; i < right - column; ++i) {
          d[i] = OpaquePixel<kMode>(LoadPixel(record + quad + 2 * i), d[i], style);
        }
      }
      quad += 8;
      column += 4;
    } else if (code < 2) {
      if (kChecked && single + 2 > available) return;
      *d = OpaquePixel<kMode>(LoadPixel(record + single), *d, style);
      single += 2;
      column += 1;
    } else if (code & 1) {
      // A run of eight or more translucent pixels (a shadow, a glow) has its
      // opcodes and colours side by side: blended in vector blocks. Lone
      // edge pixels, the common case, go one by one.
      if (column + 8 <= right && (!kChecked || op + 7 <= available) && EightTranslucent(record + op - 1)) {
        size_t last = op - 1 + size_t(right - column);  // one pixel an opcode
        if constexpr (kChecked) {
          const size_t colours_left = single < available ? (available - single) / 2 : 0;
          last = std::min({last, available, op - 1 + colours_left});
          if (last < op) return;
        }
        size_t end = std::min(op + 7, last);
        while (end < last && IsTranslucent(record[end])) ++end;
        const int32_t count = static_cast<int32_t>(end - (op - 1));
        BlendTranslucentRun<kMode>(d, record + single, record + op - 1, count, style);
        single += 2 * size_t(count);
        column += count;
        op = end;
      } else {
        if (kChecked && single + 2 > available) return;
        *d = TranslucentPixel<kMode>(LoadPixel(record + single), *d, TranslucentLevel(code), style);
        single += 2;
        column += 1;
      }
    } else {
      column += static_cast<int32_t>((code - 2) >> 1);
    }
  }
}

// The alpha encoding: a 12-byte header, then one row record per row.
template <BlitMode kMode>
void BlitAlpha(Surface& destination, int32_t x, int32_t y, const ClipRect* clip, const uint8_t* blob,
               size_t size, const Style& style) {
  if (size < kAlphaHeaderBytes) return;
  size_t offset = 8 + size_t{ReadU32(blob + 4)};
  int32_t width = static_cast<int32_t>(ReadU16(blob + 8));
  int32_t height = static_cast<int32_t>(ReadU16(blob + 10));
  Area area;
  if (!VisibleArea(destination, x, y, clip, width, height, area)) return;

  for (int32_t skip = area.top - y; skip > 0; --skip) {
    if (offset + 2 > size) return;
    offset += ReadU16(blob + offset) & kRowLengthMask;
  }
  const int32_t left = area.left - x;
  const int32_t right = area.right - x;
  // Bytes any walk of a row could read past the start of its colour lists.
  const size_t walk_reach = size_t(width) * 2 + 8;
  for (int32_t row = area.top; row < area.bottom; ++row) {
    if (offset > size || size - offset < kRowRecordHeaderBytes) return;
    const uint8_t* record = blob + offset;
    const size_t available = size - offset;
    Rgb565* out = destination.Row(row) + area.left;
    size_t reach = std::max({kRowRecordHeaderBytes + size_t(width), ReadU16(record + 2) + walk_reach,
                             ReadU16(record + 4) + walk_reach});
    if (reach <= available) {
      DrawAlphaRow<kMode, false>(record, available, out, left, right, style);
    } else {
      DrawAlphaRow<kMode, true>(record, available, out, left, right, style);
    }
    offset += ReadU16(record) & kRowLengthMask;
  }
}

}  // namespace

void BlitPacked(Surface& destination, int32_t x, int32_t y, const ClipRect* clip, const Surface& image,
                const BlitParams& params) {
  if (!destination.IsPlain() || destination.pixels == nullptr || destination.bad) return;
  if (image.pixels == nullptr || image.bad || image.packed_size < 8) return;
  const uint8_t* blob = image.pixels;
  const size_t size = static_cast<size_t>(image.packed_size);
  const uint32_t magic = ReadU32(blob);
  if (magic == kOpaquePackedMagic) {
    BlitOpaque(destination, x, y, clip, blob, size, params);
    return;
  }
  if (magic != kAlphaPackedMagic) return;
  // Levels outside 1..30 are held to what a blend can mean.
  Style style{params.tint, static_cast<uint32_t>(std::clamp(params.level, 0, 32))};
  switch (params.mode) {
    case BlitMode::kNormal:
      BlitAlpha<BlitMode::kNormal>(destination, x, y, clip, blob, size, style);
      break;
    case BlitMode::kTranslucent:
      BlitAlpha<BlitMode::kTranslucent>(destination, x, y, clip, blob, size, style);
      break;
    case BlitMode::kTint:
      BlitAlpha<BlitMode::kTint>(destination, x, y, clip, blob, size, style);
      break;
    case BlitMode::kTranslucentTint:
      BlitAlpha<BlitMode::kTranslucentTint>(destination, x, y, clip, blob, size, style);
      break;
  }
}

}  // namespace vorlax
