// A sprite: a movable picture that shows one animation of a sprite source,
// animated in Prepare, moved and faded in Update and drawn in Draw.
//
// The sprite stage (sprite_stage.h) decides which asset a sprite shows and
// keeps the asset's use count; the sprite itself only draws what it shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/drawable.h"
#include "graphics/sprite_source.h"

namespace vorlax {

// A rectangle of a sprite, relative to its position.
struct SpriteRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SpriteRect&) const = default;
};

// blend_flags bits.
inline constexpr int32_t kSpriteTranslucent = 0x04;
inline constexpr int32_t kSpriteTinted = 0x20;

// play_state values.
inline constexpr int32_t kSpriteStopped = 0;
inline constexpr int32_t kSpritePlaying = 1;
inline constexpr int32_t kSpriteFinished = 2;  // for exactly one tick

inline constexpr int32_t kSpriteMaxParts = 100;
inline constexpr int32_t kSpriteFrameSlots = 257;  // frame indexes 0..256
inline constexpr int32_t kSpriteMaxSpots = 32;

// align values of sprite text.
inline constexpr int32_t kTextAlignLeft = 16;
inline constexpr int32_t kTextAlignCentre = 32;
inline constexpr int32_t kTextAlignRight = 64;

class Sprite : public Drawable {
 public:
  // Animation advance.
  void Prepare() override;
  // Movement and fading.
  void Update() override;
  void Draw(Surface& target) override;
  void TakeDepth(int32_t depth) override { z = depth; }

  // Shows `shown` (or nothing). A different source drops the animation, as
  // the old one belongs to the old source.
  void SetSource(const SpriteSource* shown);
  // Plays the animation with this id (0: the current id) `loops` times
  // (-1: for ever). 0 on success; 1 when the source has no such animation,
  // which also stops and clears the current one.
  int32_t PlayAnimation(int32_t animation_id_or_zero, int32_t loops);
  // Restarts the current animation from frame 1 with these loops.
  int32_t SetLoops(int32_t loops) { return PlayAnimation(0, loops); }

  // Bounds of frame `frame_index` of part `part` (0: all parts; else a part
  // id or number) relative to the sprite position, without the animation
  // origin. Negative arguments count as 0.
  SpriteRect FrameBounds(int32_t part, int32_t frame_index) const;
  // 1 when the point, relative to trunc(x), trunc(y), lies in the bounds of
  // the current frame of `part`, edges included.
  int32_t HitTest(int32_t point_x, int32_t point_y, int32_t part) const;
  // part >= 0: show (hide) the part with that id or number; part -n: show
  // (hide) part n and hide (show) every other.
  void ShowPart(int32_t part);
  void HidePart(int32_t part);
  // Spot 1..32 (others mean 1) of frame slot `frame_index` (negative: 0;
  // 0: the current frame); all zero without an animation.
  SpriteRect SpotRect(int32_t spot, int32_t frame_index) const;

  // Movement and fading.
  float dx = 0.0f;
  float dy = 0.0f;
  int32_t move_ticks = 0;  // -1: for ever
  float fade_step = 0.0f;  // alpha change per tick on the 0..255 scale
  int32_t fade_ticks = 0;  // -1: for ever
  int32_t blend_flags = 0;
  float alpha = 0.0f;  // only used while translucent; not clamped
  uint32_t tint_colour = 0xFFFFFF;

  int32_t id = 0;
  int32_t z = 0;
  int32_t hidden = 0;

  // What is shown, and the asset it came from (counted once in its use count).
  LoadedAsset* asset = nullptr;
  const SpriteSource* source = nullptr;
  const SpriteAnimation* animation = nullptr;
  int32_t animation_number = 0;  // 1-based in the source; 0 with none
  int32_t animation_id = 0;
  float frame = 0.0f;  // 1-based; the integer part is the frame shown
  int32_t loops_left = 0;  // -1: for ever; 0: does not advance
  int32_t paused = 0;
  int32_t play_state = kSpriteStopped;
  float speed = 1.0f;  // frames per tick

  // Inclusive, in target pixels; all zero: no clip.
  int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;

  // Per part number 1..100 at positions 0..99.
  std::array<bool, kSpriteMaxParts> part_hidden{};
  // Per frame index: the union of that frame's bounds in every part.
  std::array<SpriteRect, kSpriteFrameSlots> frame_bounds{};

  // --- Text: shown instead of the animation's parts once laid out; glyph c
  // is frame c of part 1 of the current animation.
  // Replaces the text and places its glyphs, pen starting at the offset.
  void LayoutText(std::string new_text, int32_t x_offset, int32_t y_offset);
  // Width of `measured` (null: the sprite's own text) with the spacing of
  // the last layout, on one line.
  int32_t TextWidth(const std::string* measured) const;

  struct GlyphPosition {
    int32_t x = 0, y = 0;  // relative to the sprite position
    bool operator==(const GlyphPosition&) const = default;
  };
  bool has_text = false;  // set by LayoutText, even for an empty text
  std::string text;
  std::vector<GlyphPosition> glyph_positions;  // one per byte of text
  int32_t space_width = 0;
  int32_t char_spacing = 0;
  int32_t line_height = 0;
  // Text style, read by the next layout.
  int32_t extra_char_spacing = 0;
  int32_t extra_line_spacing = 0;
  int32_t proportional = 1;  // 0: fixed pitch
  int32_t align = kTextAlignLeft;
  int32_t wrap_width = 0;  // 0: no wrapping
  int32_t tab_width = 32;

 private:
  void ClearAnimation();
  void ComputeFrameBounds();
  // Glyph helpers for text; all zero without an animation or glyph.
  SpriteRect GlyphBounds(int32_t code) const;
  SpriteSpot GlyphSpot(int32_t code) const;
  void DrawGlyphs(Surface& target, int64_t at_x, int64_t at_y, const ClipRect* clip, const BlitParams& params);
};

}  // namespace vorlax
