/*
 * Drives one sprite through its three per-tick steps. Prepare advances the frame counter and
 * counts loops, Update applies movement and fading, and Draw turns the current frame of every
 * visible part into packed blits. SetSource and PlayAnimation choose what is shown. PlayAnimation
 * also fills frame_bounds, the per-frame union of part bounds that FrameBounds and HitTest read
 * for part 0. Part visibility lives in part_hidden, indexed by part number, and survives a replay
 * of the same animation id. Geometry read from a source is combined in 64-bit or saturating
 * arithmetic, so extreme file values cannot wrap.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "graphics/blit.h"
#include "graphics/truncate.h"
#include "graphics/pixel_format.h"

namespace vorlax {
namespace {

// An inclusive edge as the exclusive one the blit takes.
int32_t PastEnd(int32_t edge) { return edge == INT32_MAX ? edge : edge + 1; }

// Saturating, as a file may hold any values.
int32_t Minus(int32_t a, int32_t b) {
  // Done in 64 bits and then clamped, so INT32_MIN minus 1 stays INT32_MIN instead of wrapping
  // round to a large positive value.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}

// Takes the animation origin off every edge, so a frame box (10, 10, 30, 30) with origin (20, 20)
// comes back as (-10, -10, 10, 10).
SpriteRect MinusOrigin(SpriteRect rect, const SpriteAnimation& animation) {
  return {Minus(rect.left, animation.origin_x), Minus(rect.top, animation.origin_y),
          Minus(rect.right, animation.origin_x), Minus(rect.bottom, animation.origin_y)};
}

// A rectangle whose right equals its left, or whose bottom equals its top, counts as empty, as
// does any inverted one.
bool IsEmpty(const SpriteRect& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

// The blit to use; false when the sprite is fully transparent.
bool BlendSettings(int32_t blend_flags, float alpha, uint32_t tint_colour, BlitParams& params) {
  bool translucent = (blend_flags & kSpriteTranslucent) != 0;
  bool tinted = (blend_flags & kSpriteTinted) != 0;
  // Maps alpha 0..255 onto levels of 8: alpha 100 gives level 12, alpha 255 gives 31, and anything
  // below 8 gives 0.
  int32_t level = TruncateToInt(alpha) / 8;
  // A translucent sprite at level 0 would show nothing, so the caller skips the whole draw.
  if (translucent && level <= 0) return false;
  // Level 31 (alpha 248 and up) is drawn with the opaque modes. Without the translucent bit the
  // level is ignored.
  bool partial = translucent && level <= 30;
  params = {};
  params.level = partial ? level : 0;
  params.tint = tinted ? RgbTo565(tint_colour) : Rgb565{0};
  if (tinted) {
    params.mode = partial ? BlitMode::kTranslucentTint : BlitMode::kTint;
  } else {
    params.mode = partial ? BlitMode::kTranslucent : BlitMode::kNormal;
  }
  return true;
}

}  // namespace

void Sprite::SetSource(const SpriteSource* shown) {
  // Setting the same source again keeps the animation, the hidden parts and the bounds.
  if (shown == source) return;
  source = shown;
  ClearAnimation();
  // Hidden flags and bounds describe parts of the old animation, so they are reset along with it.
  part_hidden = {};
  frame_bounds = {};
}

void Sprite::ClearAnimation() {
  animation = nullptr;
  animation_number = 0;
  animation_id = 0;
  frame = 0.0f;
  loops_left = 0;
  play_state = kSpriteStopped;
}

int32_t Sprite::PlayAnimation(int32_t animation_id_or_zero, int32_t loops) {
  // An argument of 0 replays the current id, which is how SetLoops restarts the animation.
  int32_t wanted = animation_id_or_zero == 0 ? animation_id : animation_id_or_zero;
  int32_t number = source ? source->AnimationNumber(wanted) : 0;
  if (number == 0) {
    ClearAnimation();
    return 1;
  }
  // Taken before animation_id is overwritten. Replaying the same id keeps the hidden parts and
  // skips recomputing the bounds.
  bool changed = wanted != animation_id || animation == nullptr;
  animation_number = number;
  animation = source->Animation(number);
  if (changed) {
    part_hidden = {};
    ComputeFrameBounds();
  }
  animation_id = wanted;
  loops_left = loops;
  // Every successful call restarts from frame 1, even when the id is unchanged.
  frame = 1.0f;
  play_state = kSpritePlaying;
  return 0;
}

void Sprite::ComputeFrameBounds() {
  frame_bounds = {};
  for (const SpritePart& part : animation->parts) {
    // Capped at 256 so that k, used directly as the slot index, stays within the 257 slots. Slot 0
    // is never filled.
    int32_t count = std::min(static_cast<int32_t>(part.frames.size()), kSpriteFrameSlots - 1);
    for (int32_t k = 1; k <= count; ++k) {
      const SpriteFrame& f = part.frames[static_cast<size_t>(k - 1)];
      SpriteRect bounds{f.left, f.top, f.right, f.bottom};
      // A frame with all-zero bounds declares no box and adds nothing to the union.
      if (bounds == SpriteRect{}) continue;
      SpriteRect& entry = frame_bounds[static_cast<size_t>(k)];
      // An empty entry is replaced rather than widened, so that a first
      // rectangle is not stretched to include the origin.
      if (IsEmpty(entry)) {
        entry = bounds;
      } else {
        entry = {std::min(entry.left, bounds.left), std::min(entry.top, bounds.top),
                 std::max(entry.right, bounds.right), std::max(entry.bottom, bounds.bottom)};
      }
    }
  }
}

SpriteRect Sprite::FrameBounds(int32_t part, int32_t frame_index) const {
  if (!animation) return {};
  part = std::max(part, 0);
  frame_index = std::max(frame_index, 0);
  if (part == 0) {
    if (frame_index == 0) return {};
    SpriteRect bounds;
    // An index past the longest part or past the slot table gives a zero rectangle, which
    // MinusOrigin still shifts by the origin.
    if (frame_index <= animation->max_frames && frame_index < kSpriteFrameSlots)
      bounds = frame_bounds[static_cast<size_t>(frame_index)];
    return MinusOrigin(bounds, *animation);
  }
  // The part is matched by id or number as PartNumber does. With no match the result is all zero,
  // without the origin shift.
  const SpritePart* found = animation->Part(animation->PartNumber(part));
  if (!found) return {};
  SpriteRect bounds;
  if (const SpriteFrame* f = found->Frame(frame_index)) bounds = {f->left, f->top, f->right, f->bottom};
  return MinusOrigin(bounds, *animation);
}

int32_t Sprite::HitTest(int32_t point_x, int32_t point_y, int32_t part) const {
  // The frame counter is truncated, so frame 2.9 tests frame 2. Both differences are taken in 64
  // bits, so extreme coordinates cannot overflow before the comparison.
  SpriteRect bounds = FrameBounds(part, TruncateToInt(frame));
  int64_t px = int64_t{point_x} - TruncateToInt(x);
  int64_t py = int64_t{point_y} - TruncateToInt(y);
  return px >= bounds.left && px <= bounds.right && py >= bounds.top && py <= bounds.bottom ? 1 : 0;
}

void Sprite::ShowPart(int32_t part) {
  if (!animation) return;
  if (part >= 0) {
    int32_t number = animation->PartNumber(part);
    // Parts numbered above 100 have no flag and are left unchanged.
    if (number >= 1 && number <= kSpriteMaxParts) part_hidden[static_cast<size_t>(number - 1)] = false;
    return;
  }
  // -n is accepted only when part n exists and n is at most 100; otherwise nothing changes.
  if (part < -kSpriteMaxParts || -part > static_cast<int32_t>(animation->parts.size())) return;
  part_hidden.fill(true);
  part_hidden[static_cast<size_t>(-part - 1)] = false;
}

void Sprite::HidePart(int32_t part) {
  if (!animation) return;
  if (part >= 0) {
    int32_t number = animation->PartNumber(part);
    if (number >= 1 && number <= kSpriteMaxParts) part_hidden[static_cast<size_t>(number - 1)] = true;
    return;
  }
  if (part < -kSpriteMaxParts || -part > static_cast<int32_t>(animation->parts.size())) return;
  part_hidden.fill(false);
  part_hidden[static_cast<size_t>(-part - 1)] = true;
}

SpriteRect Sprite::SpotRect(int32_t spot, int32_t frame_index) const {
  if (!animation) return {};
  if (spot < 1 || spot > kSpriteMaxSpots) spot = 1;
  if (frame_index < 0) frame_index = 0;
  // The current counter is truncated, so frame 3.7 reads slot 3.
  if (frame_index == 0) frame_index = TruncateToInt(frame);
  SpriteSpot found = animation->Spot(frame_index, spot);
  return {found.left, found.top, found.right, found.bottom};
}

void Sprite::Prepare() {
  if (!source || !animation) return;
  // Finished lasts one call: the next Prepare only resets it to stopped, without advancing.
  if (play_state == kSpriteFinished) {
    play_state = kSpriteStopped;
    return;
  }
  // With loops_left at 0 the frame stays where it is, so a finished or never-started animation
  // stays still.
  if (paused != 0 || loops_left == 0) return;
  frame += speed;
  // With max_frames 4 and speed 1, the frame goes 1, 2, 3, 4, then 5 passes the end. One loop is
  // used and the frame wraps to 1; on the last loop it stays at 4 and the state becomes finished.
  // A count of -1 is never decremented.
  if (frame > static_cast<float>(animation->max_frames)) {
    if (loops_left != -1) --loops_left;
    if (loops_left != 0) {
      frame = 1.0f;
    } else {
      frame = static_cast<float>(animation->max_frames);
      play_state = kSpriteFinished;
    }
  }
}

void Sprite::Update() {
  // move_ticks -1 moves on every tick, a positive count moves for that many ticks, and 0 stops
  // movement.
  if (move_ticks == -1 || move_ticks > 0) {
    x += dx;
    y += dy;
    if (move_ticks > 0) --move_ticks;
  }
  if (fade_ticks != 0) {
    // alpha is not clamped. The translucent bit follows it, so fading up to 255 or beyond puts the
    // sprite back on the opaque blits.
    alpha += fade_step;
    if (alpha < 255.0f) {
      blend_flags |= kSpriteTranslucent;
    } else {
      blend_flags &= ~kSpriteTranslucent;
    }
    if (fade_ticks > 0) --fade_ticks;
  }
}

void Sprite::Draw(Surface& target) {
  if (hidden != 0 || !source || !animation) return;
  // Only the direct parent moves the sprite.
  int64_t at_x = TruncateToInt(x);
  int64_t at_y = TruncateToInt(y);
  // Summed in 64 bits, so a large parent position cannot overflow before the per-part range check
  // below.
  if (parent) {
    at_x += TruncateToInt(parent->x);
    at_y += TruncateToInt(parent->y);
  }

  ClipRect clip_rect;
  const ClipRect* clip = nullptr;
  // When all four edges are zero there is no clip. The edges are inclusive, so right and bottom
  // are turned into the exclusive ends the blit expects.
  if (clip_left != 0 || clip_top != 0 || clip_right != 0 || clip_bottom != 0) {
    clip_rect = {clip_left, clip_top, PastEnd(clip_right), PastEnd(clip_bottom)};
    clip = &clip_rect;
  }

  // Out-of-range counters are pulled back into 1..max_frames and written back to the sprite. With
  // max_frames 0 the frame goes to 1, then to 0, and the draw stops on the next check.
  if (TruncateToInt(frame) <= 0) frame = 1.0f;
  if (TruncateToInt(frame) > animation->max_frames) frame = static_cast<float>(animation->max_frames);
  if (frame == 0.0f) return;
  int32_t shown = TruncateToInt(frame);

  BlitParams params;
  if (!BlendSettings(blend_flags, alpha, tint_colour, params)) return;
  // Laid-out text replaces the parts entirely and uses the same position, clip and blend.
  if (has_text) {
    DrawGlyphs(target, at_x, at_y, clip, params);
    return;
  }

  int32_t number = 0;
  for (const SpritePart& part : animation->parts) {
    ++number;
    // Parts numbered above 100 have no hidden flag and are drawn whenever they have the frame.
    if (number <= kSpriteMaxParts && part_hidden[static_cast<size_t>(number - 1)]) continue;
    // A part shorter than the animation has no frame at this index and is skipped.
    const SpriteFrame* f = part.Frame(shown);
    if (!f) continue;
    // The frame remembers its picture once looked up; the source's contents
    // stay as they are.
    const SourceImage* image = ResolveFrameImage(const_cast<SpriteFrame&>(*f));
    if (!image) continue;
    // The picture corner is the sprite position plus the part offset, minus both origins. For
    // example, at_x 100, offset 5 and origins 20 and 8 give 77.
    int64_t left = at_x + part.offset_x - animation->origin_x - f->origin_x;
    int64_t top = at_y + part.offset_y - animation->origin_y - f->origin_y;
    // A position that does not fit in 32 bits skips the part instead of wrapping.
    if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) continue;
    BlitPacked(target, static_cast<int32_t>(left), static_cast<int32_t>(top), clip, image->picture, params);
  }
}

}  // namespace vorlax
