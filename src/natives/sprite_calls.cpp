// Group 30000: sprites. Each handler pops its arguments, finds the sprite
// and hands the work to the sprite or the sprite stage.
//
// A missing sprite is the fatal "Sprite id %d does not exist" unless a call
// says otherwise; when the error routine returns (debug mode without a
// front-end), a call with results pushes zeros in their place.
#include <cstdint>
#include <string>

#include "graphics/sprite_stage.h"
#include "graphics/truncate.h"
#include "messages/messages.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Null when the call has no services or the host set no sprite stage; Lookup and Require both
// depend on this.
SpriteStage* Stage(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->sprites : nullptr;
}

// Finds without reporting; handlers that need their own message or none at all call this instead
// of Require.
Sprite* Lookup(NativeCall& call, int32_t id) {
  SpriteStage* stage = Stage(call);
  return stage ? stage->Find(id) : nullptr;
}

// The sprite, or the common error.
Sprite* Require(NativeCall& call, int32_t id) {
  // The error may return in debug mode, so every caller must still handle a null result.
  Sprite* sprite = Lookup(call, id);
  if (!sprite) call.Error("Sprite id %d does not exist", id);
  return sprite;
}

// Pops through PopTyped with INT32, where most handlers use PopInt; Destroy, the coordinate
// getters, SetPosition, PlayAnimation and SetLoops take their ids this way.
int32_t PopStrictInt(NativeCall& call) { return call.PopTyped(INT32); }

void PushFloats(NativeCall& call, float a, float b, float c, float d) {
  // Pushed in argument order; for rectangles this is left, top, right, bottom.
  call.PushFloat(a);
  call.PushFloat(b);
  call.PushFloat(c);
  call.PushFloat(d);
}

void PushRect(NativeCall& call, const SpriteRect& rect, float dx = 0.0f, float dy = 0.0f) {
  // Integer edges become floats and are shifted by the offset. For example, a rect of 2, 3, 10, 12
  // with an offset of 100.5, 50 pushes 102.5, 53, 110.5, 62.
  PushFloats(call, static_cast<float>(rect.left) + dx, static_cast<float>(rect.top) + dy,
             static_cast<float>(rect.right) + dx, static_cast<float>(rect.bottom) + dy);
}

// Shows the asset's source on the sprite; false (after the error) when it cannot.
bool ShowAsset(NativeCall& call, SpriteStage& stage, Sprite& sprite, int32_t asset) {
  // Each failure from the stage has its own message, and only kShown counts as success.
  switch (stage.SetSource(sprite, asset)) {
    case SpriteSourceResult::kShown:
      return true;
    case SpriteSourceResult::kMissingAsset:
      call.Error("Sprite attempting to use asset %d which does not exist.", asset);
      return false;
    case SpriteSourceResult::kNotAPicture:
      call.Error("Sprite:image attempted to use a invalid source %d\n", asset);
      return false;
    case SpriteSourceResult::kUnreadable:
      call.Error("There was a problem reading Sprite Asset %d\n", asset);
      return false;
  }
  // Reached only for a result the switch does not list, which is treated as a failure without any
  // report.
  return false;
}

// --- Life.

void Create(NativeCall& call) {
  SpriteStage* stage = Stage(call);
  // Pushes the new sprite's id, or 0 when there is no stage.
  call.PushInt(stage ? stage->Create().id : 0);
}

void Destroy(NativeCall& call) {
  int32_t id = PopStrictInt(call);
  SpriteStage* stage = Stage(call);
  // An unknown id is not fatal here; it is only logged, and nothing is pushed.
  if (!stage || !stage->Destroy(id))
    LogPlain("Sprite:destroy attempted to use sprite id %d, which doesn't appear to be loaded\n", id);
}

void SetSource(NativeCall& call) {
  int32_t asset = call.PopInt();
  // The owner object is popped to keep the arguments aligned and is then dropped.
  call.PopObject();  // the object the sprite belongs to: checked, not kept
  int32_t id = call.PopInt();
  Sprite* sprite = Lookup(call, id);
  if (!sprite) {
    call.Error("Sprite:image attempted to use sprite id %d, which doesn't appear to be loaded\n", id);
  } else {
    // The stage is non-null here, because Lookup found the sprite only through it.
    ShowAsset(call, *Stage(call), *sprite, asset);
  }
  // 0 is pushed in every case, including failure, so the script cannot learn the outcome from the
  // result.
  call.PushInt(0);
}

// --- Place and depth.

void SetPosition(NativeCall& call) {
  // The order is y, then x, then the id, so the script passes id, x, y.
  float y = call.PopFloat();
  float x = call.PopFloat();
  if (Sprite* sprite = Require(call, PopStrictInt(call))) {
    sprite->x = x;
    sprite->y = y;
  }
}

void GetCoordinate(NativeCall& call, bool want_x) {
  int32_t id = PopStrictInt(call);
  Sprite* sprite = Lookup(call, id);
  // An unknown sprite is logged rather than treated as an error, and 0.0 is pushed in place of the
  // coordinate.
  if (!sprite) {
    LogPlain(want_x ? "Sprite:xpos attempted to use sprite id %d, which doesn't appear to be loaded\n"
                    : "Sprite:ypos attempted to use sprite id %d, which doesn't appear to be loaded\n",
             id);
    call.PushFloat(0.0f);
    return;
  }
  call.PushFloat(want_x ? sprite->x : sprite->y);
}
void GetX(NativeCall& call) { GetCoordinate(call, true); }
void GetY(NativeCall& call) { GetCoordinate(call, false); }

void SetDepth(NativeCall& call) {
  int32_t z = call.PopInt();
  // Depth is set through the stage rather than by writing sprite->z directly, even though GetDepth
  // reads z straight off the sprite.
  if (Sprite* sprite = Require(call, call.PopInt())) Stage(call)->SetDepth(*sprite, z);
}

void GetDepth(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? sprite->z : 0);
}

void SetParent(NativeCall& call) {
  int32_t parent_id = call.PopInt();
  int32_t id = call.PopInt();
  Sprite* sprite = Lookup(call, id);
  if (!sprite) {
    // Uses its own "uid" message rather than Require's.
    call.Error("Sprite uid %d does not exist.", id);
    return;
  }
  // A parent id of 0 detaches the sprite without looking anything up.
  if (parent_id == 0) {
    sprite->parent = nullptr;
    return;
  }
  Sprite* parent = Lookup(call, parent_id);
  if (!parent) {
    // An unknown parent leaves the sprite's current parent unchanged.
    call.Error("Sprite uid %d does not exist.", parent_id);
    return;
  }
  sprite->parent = parent;
}

void SetMotion(NativeCall& call) {
  // The script passes id, dx, dy, ticks; GetMotionTicks reads the stored tick count back.
  int32_t ticks = call.PopInt();
  float dy = call.PopFloat();
  float dx = call.PopFloat();
  if (Sprite* sprite = Require(call, call.PopInt())) {
    sprite->dx = dx;
    sprite->dy = dy;
    sprite->move_ticks = ticks;
  }
}

void GetMotionTicks(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? sprite->move_ticks : 0);
}

// --- Visibility, clipping, blending.

void IsHidden(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? sprite->hidden : 0);
}

void Hide(NativeCall& call) {
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->hidden = 1;
}

void Show(NativeCall& call) {
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->hidden = 0;
}

void SetClip(NativeCall& call) {
  // Popped in reverse, so the script passes id, left, top, right, bottom.
  int32_t bottom = call.PopInt();
  int32_t right = call.PopInt();
  int32_t top = call.PopInt();
  int32_t left = call.PopInt();
  if (Sprite* sprite = Require(call, call.PopInt())) {
    sprite->clip_left = left;
    sprite->clip_top = top;
    sprite->clip_right = right;
    sprite->clip_bottom = bottom;
  }
}

void ClearClip(NativeCall& call) {
  if (Sprite* sprite = Require(call, call.PopInt()))
    sprite->clip_left = sprite->clip_top = sprite->clip_right = sprite->clip_bottom = 0;
}

void SetBlend(NativeCall& call) {
  // The script passes id, an ignored integer, mode and value.
  float value = call.PopFloat();
  int32_t mode = call.PopInt();
  call.PopInt();  // unused
  int32_t id = call.PopInt();
  Sprite* sprite = Require(call, id);
  if (!sprite) return;
  // Mode 4 scales a 0..1 value to 0..255. For example, 0.5 gives 127.5, which is below 255, so the
  // translucent flag is set; 1.0 gives 255 and clears the flag. Setting alpha this way also
  // cancels any fade.
  if (mode == 4) {
    sprite->alpha = value * 255.0f;
    if (sprite->alpha < 255.0f) {
      sprite->blend_flags |= kSpriteTranslucent;
    } else {
      sprite->blend_flags &= ~kSpriteTranslucent;
    }
    sprite->fade_ticks = 0;
  } else if (mode == 8) {
    // Mode 8 takes the value as a colour. 0xFFFFFF clears the tinted flag, and any other colour
    // sets it.
    sprite->tint_colour = static_cast<uint32_t>(TruncateToInt(value));
    if (sprite->tint_colour == 0xFFFFFF) {
      sprite->blend_flags &= ~kSpriteTinted;
    } else {
      sprite->blend_flags |= kSpriteTinted;
    }
  } else {
    call.Error("Sprite %d illegal blending mode %d", id, mode);
  }
}

void SetFade(NativeCall& call) {
  int32_t ticks = call.PopInt();
  float step = call.PopFloat();
  if (Sprite* sprite = Require(call, call.PopInt())) {
    // The step is scaled by 255, like alpha in SetBlend, so a step of 0.1 is stored as 25.5.
    sprite->fade_step = step * 255.0f;
    sprite->fade_ticks = ticks;
  }
}

void GetFadeTicks(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? sprite->fade_ticks : 0);
}

void GetAlpha(NativeCall& call) {
  // The first value popped is the last argument, and it is ignored.
  call.PopInt();  // unused
  Sprite* sprite = Require(call, call.PopInt());
  // Alpha comes back on the 0..255 scale, not the 0..1 scale SetBlend took; a blend set to 0.5
  // reads back as 127.5.
  call.PushFloat(sprite ? sprite->alpha : 0.0f);
}

void StampOnBackground(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) return;
  NativeServices* services = call.services();
  if (!services || !services->engine) return;
  // The sprite is drawn only when a background surface exists, but skipping the background is
  // turned off in every case once the engine is present.
  if (Surface* background = services->engine->background()) sprite->Draw(*background);
  services->engine->SetSkipBackground(false);
}

// --- Animation.

void SetFrame(NativeCall& call) {
  int32_t frame = call.PopInt();
  // The frame is stored as a float, and GetFrame passes it back through TruncateToInt.
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->frame = static_cast<float>(frame);
}

void GetFrame(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? TruncateToInt(sprite->frame) : 0);
}

void SetSpeed(NativeCall& call) {
  float speed = call.PopFloat();
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->speed = speed;
}

void GetSpeed(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  call.PushFloat(sprite ? sprite->speed : 0.0f);
}

void GetFrameCount(NativeCall& call) {
  Sprite* sprite = Require(call, call.PopInt());
  // A sprite with no animation has a frame count of 0.
  call.PushInt(sprite && sprite->animation ? sprite->animation->max_frames : 0);
}

void PlayAnimation(NativeCall& call) {
  int32_t animation = PopStrictInt(call);
  int32_t id = PopStrictInt(call);
  Sprite* sprite = Lookup(call, id);
  if (!sprite) {
    call.Error("Sprite:animation attempted to use sprite id %d, which doesn't appear to be loaded\n", id);
    return;
  }
  // Animation 0 is accepted and does nothing.
  if (animation == 0) return;
  // Here the second argument is 1 and a nonzero result is reported; SetText passes 0 and ignores
  // the result.
  if (sprite->PlayAnimation(animation, 1) != 0) call.Error("Sprite animation %d does not exist\n", animation);
}

void SetLoops(NativeCall& call) {
  int32_t loops = PopStrictInt(call);
  int32_t id = PopStrictInt(call);
  Sprite* sprite = Lookup(call, id);
  if (!sprite) {
    call.Error("Sprite:animation attempted to use sprite id %d, which doesn't appear to be loaded\n", id);
    return;
  }
  sprite->SetLoops(loops);
}

void GetPlayState(NativeCall& call) {
  // Lookup rather than Require, so an unknown sprite pushes 0 without any error.
  Sprite* sprite = Lookup(call, call.PopInt());
  call.PushInt(sprite ? sprite->play_state : 0);
}

void Pause(NativeCall& call) {
  int32_t paused = call.PopInt();
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->paused = paused;
}

void AnimationNumber(NativeCall& call) {
  int32_t animation = call.PopInt();
  Sprite* sprite = Lookup(call, call.PopInt());
  // Pushes 0 without any report for an unknown sprite or a sprite with no source.
  call.PushInt(sprite && sprite->source ? sprite->source->AnimationNumber(animation) : 0);
}

// --- Parts.

void ShowPart(NativeCall& call) {
  int32_t part = call.PopInt();
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->ShowPart(part);
}

void HidePart(NativeCall& call) {
  int32_t part = call.PopInt();
  if (Sprite* sprite = Require(call, call.PopInt())) sprite->HidePart(part);
}

void HasPart(NativeCall& call) {
  int32_t part = call.PopInt();
  Sprite* sprite = Lookup(call, call.PopInt());
  // Silent on an unknown sprite. It pushes 1 only when the animation gives the part a nonzero
  // number.
  call.PushInt(sprite && sprite->animation && sprite->animation->PartNumber(part) != 0 ? 1 : 0);
}

void PartNumber(NativeCall& call) {
  int32_t part = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  // Unlike HasPart, an unknown sprite goes through Require and is reported.
  call.PushInt(sprite && sprite->animation ? sprite->animation->PartNumber(part) : 0);
}

// --- Bounds, hits and spots.

void FrameBounds(NativeCall& call) {
  // The script passes id, part, frame; an unknown sprite is only logged and four zeros are pushed,
  // so there are always four results.
  int32_t frame = call.PopInt();
  int32_t part = call.PopInt();
  int32_t id = call.PopInt();
  Sprite* sprite = Lookup(call, id);
  if (!sprite) {
    LogPlain("Sprite:frameBounds attempted to use sprite ID %d which has not been created\n", id);
    PushFloats(call, 0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  PushRect(call, sprite->FrameBounds(part, frame));
}

void FrameBoundsAbsolute(NativeCall& call) {
  int32_t frame = call.PopInt();
  int32_t part = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) {
    PushFloats(call, 0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  // Same as FrameBounds, but with the sprite's position added to every edge.
  PushRect(call, sprite->FrameBounds(part, frame), sprite->x, sprite->y);
}

void HitTest(NativeCall& call) {
  int32_t part = call.PopInt();
  // Hit coordinates are popped as integers, though positions are floats.
  int32_t y = call.PopInt();
  int32_t x = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  call.PushInt(sprite ? sprite->HitTest(x, y, part) : 0);
}

void SpotCentreAt(NativeCall& call, bool absolute) {
  int32_t frame = call.PopInt();
  int32_t spot = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) {
    // Two zeros keep the result count the same as on success.
    call.PushFloat(0.0f);
    call.PushFloat(0.0f);
    return;
  }
  SpriteRect rect = sprite->SpotRect(spot, frame);
  // The edges are summed in 64 bits, so two large int32 edges cannot overflow before the halving;
  // for example, left 10 and right 21 give a centre of 15.5.
  float cx = static_cast<float>(int64_t{rect.left} + rect.right) * 0.5f;
  float cy = static_cast<float>(int64_t{rect.top} + rect.bottom) * 0.5f;
  call.PushFloat(absolute ? cx + sprite->x : cx);
  call.PushFloat(absolute ? cy + sprite->y : cy);
}
void SpotCentre(NativeCall& call) { SpotCentreAt(call, false); }
void SpotCentreAbsolute(NativeCall& call) { SpotCentreAt(call, true); }

void SpotRectAt(NativeCall& call, bool absolute) {
  int32_t frame = call.PopInt();
  int32_t spot = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) {
    PushFloats(call, 0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  // The spot's rect, either as stored or moved by the sprite's position.
  SpriteRect rect = sprite->SpotRect(spot, frame);
  if (absolute) {
    PushRect(call, rect, sprite->x, sprite->y);
  } else {
    PushRect(call, rect);
  }
}
void SpotRect(NativeCall& call) { SpotRectAt(call, false); }
void SpotRectAbsolute(NativeCall& call) { SpotRectAt(call, true); }

// --- Rotation and scaling.

void RotateFrame(NativeCall& call) {
  float angle = call.PopFloat();
  int32_t part = call.PopInt();
  int32_t frame = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  // Frame -1 is special: it pushes RotateEvenly's float and rotates nothing else. Every other
  // frame is rotated at scale 1 and pushes nothing.
  if (frame == -1) {
    // A missing sprite still pushes 0.0 here, so the -1 form always gives one result.
    call.PushFloat(sprite ? Stage(call)->RotateEvenly(*sprite) : 0.0f);
    return;
  }
  if (sprite) Stage(call)->RotateScaleFrames(*sprite, frame, part, angle, 1.0f);
}

void RotateScaleFrame(NativeCall& call) {
  float angle = call.PopFloat();
  float scale = call.PopFloat();
  int32_t part = call.PopInt();
  int32_t frame = call.PopInt();
  // Like RotateFrame but with an explicit scale, and with no special -1 form and no result.
  if (Sprite* sprite = Require(call, call.PopInt())) Stage(call)->RotateScaleFrames(*sprite, frame, part, angle, scale);
}

// --- Text.

void SetText(NativeCall& call) {
  // The script passes id, asset, animation, text, x, y.
  int32_t y = call.PopInt();
  int32_t x = call.PopInt();
  std::string text = call.PopString();
  int32_t animation = call.PopInt();
  int32_t asset = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  // If the asset cannot be shown, the animation and the text are left untouched.
  if (!sprite || !ShowAsset(call, *Stage(call), *sprite, asset)) return;
  sprite->PlayAnimation(animation, 0);
  // The text is moved into the layout, since it is not used again.
  sprite->LayoutText(std::move(text), x, y);
}

void SetTextStyle(NativeCall& call) {
  int32_t value = call.PopInt();
  int32_t flags = call.PopInt();
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) return;
  // The bits are tested in order, so a later one wins. 0x2 and 0x4 together give proportional 1.
  // Among the alignments, 0x40 beats 0x10, which beats 0x20, so 0x60 gives right.
  if (flags & 0x2) sprite->proportional = 0;
  if (flags & 0x4) sprite->proportional = 1;
  // One value serves bits 0x1, 0x8, 0x100 and 0x200; for example, flags 0x101 with value 4 set
  // both character spacing and wrap width to 4.
  if (flags & 0x1) sprite->extra_char_spacing = value;
  if (flags & 0x8) sprite->extra_line_spacing = value;
  if (flags & 0x20) sprite->align = kTextAlignCentre;
  if (flags & 0x10) sprite->align = kTextAlignLeft;
  if (flags & 0x40) sprite->align = kTextAlignRight;
  if (flags & 0x100) sprite->wrap_width = value;
  if (flags & 0x200) sprite->tab_width = value;
}

void TextWidth(NativeCall& call) {
  // The string comes as a raw string handle; handle 0 measures with a null text, and any other
  // handle is copied out first.
  int32_t handle = call.PopTyped(STRING_TYPE);
  Sprite* sprite = Require(call, call.PopInt());
  if (!sprite) {
    call.PushInt(0);
    return;
  }
  if (handle == 0) {
    call.PushInt(sprite->TextWidth(nullptr));
    return;
  }
  std::string measured(call.StringText(handle));
  call.PushInt(sprite->TextWidth(&measured));
}

// Only these ids get a sprite handler; any id in the group's block that is missing here stays
// unregistered by this table.
constexpr NativeCallEntry kSpriteCalls[] = {
    {30001, Create},
    {30002, SetPosition},
    {30003, SetSource},
    {30004, Destroy},
    {30005, SetDepth},
    {30007, IsHidden},
    {30008, Hide},
    {30009, Show},
    {30010, GetX},
    {30011, GetY},
    {30015, SetFrame},
    {30016, SetSpeed},
    {30017, GetFrameCount},
    {30019, GetDepth},
    {30021, GetFrame},
    {30022, GetSpeed},
    {30025, PlayAnimation},
    {30026, ShowPart},
    {30027, HidePart},
    {30029, SetLoops},
    {30032, GetPlayState},
    {30034, FrameBounds},
    {30041, SetParent},
    {30055, SetClip},
    {30056, ClearClip},
    {30060, RotateFrame},
    {30061, RotateScaleFrame},
    {30066, HasPart},
    {30067, AnimationNumber},
    {30069, HitTest},
    {30094, Pause},
    {30095, SetText},
    {30096, SetTextStyle},
    {30097, SetBlend},
    {30098, StampOnBackground},
    {30099, FrameBoundsAbsolute},
    {30100, SpotCentre},
    {30101, SpotCentreAbsolute},
    {30102, SpotRect},
    {30103, SpotRectAbsolute},
    {30104, TextWidth},
    {30105, SetMotion},
    {30106, GetMotionTicks},
    {30107, GetFadeTicks},
    {30108, SetFade},
    {30109, GetAlpha},
    {30110, PartNumber},
};

}  // namespace

// The span points into the static array and is valid for the whole run.
NativeCallTable SpriteCalls() { return kSpriteCalls; }

}  // namespace vorlax
