// Sprite text: a sprite source used as a font, glyph c being frame c of
// part 1 of the current animation.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "graphics/blit.h"
#include "graphics/sprite.h"

namespace vorlax {
namespace {

// Scripts choose the spacings, so sums are kept in 64 bits and stored
// saturated.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int64_t Width(const SpriteRect& rect) { return int64_t{rect.right} - rect.left; }
int64_t Height(const SpriteRect& rect) { return int64_t{rect.bottom} - rect.top; }

}  // namespace

SpriteRect Sprite::GlyphBounds(int32_t code) const {
  if (!animation) return {};
  const SpritePart* part = animation->Part(1);
  const SpriteFrame* f = part ? part->Frame(code) : nullptr;
  if (!f) return {};
  return {Saturate(int64_t{f->left} - animation->origin_x), Saturate(int64_t{f->top} - animation->origin_y),
          Saturate(int64_t{f->right} - animation->origin_x), Saturate(int64_t{f->bottom} - animation->origin_y)};
}

SpriteSpot Sprite::GlyphSpot(int32_t code) const {
  if (!animation) return {};
  return animation->Spot(code, 1);
}

void Sprite::LayoutText(std::string new_text, int32_t x_offset, int32_t y_offset) {
  text = std::move(new_text);
  has_text = true;
  glyph_positions.assign(text.size(), GlyphPosition{});

  SpriteRect measure = GlyphBounds('A');
  if (Width(measure) == 0) measure = GlyphBounds('0');
  const int64_t em_width = Width(measure);
  const int64_t em_height = Height(measure);
  line_height = Saturate(int64_t{extra_line_spacing} + em_height / 4 + em_height);
  int64_t space = Width(GlyphBounds(' '));
  space_width = Saturate(space != 0 ? space : em_width / 2);
  char_spacing = Saturate(int64_t{extra_char_spacing} + space_width / 2);
  // A zero tab width would divide by zero.
  const int64_t tab = tab_width == 0 ? 1 : tab_width;

  int64_t pen = 0;
  int64_t line_y = 0;
  size_t line_start = 0;
  bool break_pending = false;
  int64_t blank_pen = 0;  // 0: no space or tab on this line yet
  size_t blank_index = 0;

  // Centre and right alignment move the line's glyphs left by half or all
  // of the line's width.
  auto align_line = [&](size_t end) {
    int64_t shift = align == kTextAlignCentre ? pen / 2 : align == kTextAlignRight ? pen : 0;
    if (shift == 0) return;
    for (size_t k = line_start; k < end; ++k) {
      glyph_positions[k].x = Saturate(int64_t{glyph_positions[k].x} - shift);
    }
  };

  size_t i = 0;
  while (i < text.size()) {
    const int32_t c = static_cast<unsigned char>(text[i]);
    const SpriteSpot spot = GlyphSpot(c);
    pen -= spot.left;
    glyph_positions[i] = {Saturate(x_offset + pen), Saturate(y_offset + line_y)};
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      blank_pen = pen;
      blank_index = i;
    }
    if (c == '\n' || break_pending) {
      align_line(i);
      pen = 0;
      line_start = i + 1;
      line_y += line_height;
      blank_pen = 0;
      blank_index = i;
      break_pending = false;
      ++i;
      continue;
    }
    if (proportional != 0) {
      if (c == ' ') {
        pen += space_width;
      } else if (c == '\t') {
        // C++ % keeps the sign of the dividend, as the tab stops want.
        pen += tab - (pen + tab) % tab;
      } else if (spot.right != spot.left) {
        pen += spot.right;
      } else {
        pen += Width(GlyphBounds(c)) + char_spacing;
      }
      if (blank && wrap_width != 0 && pen > wrap_width) break_pending = true;
    } else {
      pen += char_spacing + em_width;
    }
    if (wrap_width != 0 && pen > wrap_width && blank_pen != 0) {
      // Back to the last space, which then ends the line.
      i = blank_index;
      pen = blank_pen;
      break_pending = true;
      continue;
    }
    ++i;
  }
  align_line(text.size());
}

int32_t Sprite::TextWidth(const std::string* measured) const {
  const std::string& s = measured ? *measured : text;
  int64_t width = 0;
  for (char ch : s) {
    const int32_t c = static_cast<unsigned char>(ch);
    width += c == ' ' ? space_width : Width(GlyphBounds(c)) + char_spacing;
  }
  return Saturate(width);
}

void Sprite::DrawGlyphs(Surface& target, int64_t at_x, int64_t at_y, const ClipRect* clip,
                        const BlitParams& params) {
  const SpritePart* part = animation->Part(1);
  if (!part) return;
  for (size_t i = 0; i < text.size() && i < glyph_positions.size(); ++i) {
    const int32_t c = static_cast<unsigned char>(text[i]);
    if (c < 1 || c > 127) continue;
    const SpriteFrame* f = part->Frame(c);
    if (!f) continue;
    // The frame remembers its picture once looked up.
    const SourceImage* image = ResolveFrameImage(const_cast<SpriteFrame&>(*f));
    if (!image) continue;
    int64_t left = at_x + glyph_positions[i].x - f->origin_x;
    int64_t top = at_y + glyph_positions[i].y - f->origin_y;
    if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) continue;
    BlitPacked(target, static_cast<int32_t>(left), static_cast<int32_t>(top), clip, image->picture, params);
  }
}

}  // namespace vorlax
