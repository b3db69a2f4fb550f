// Group 90000: the game window, its display mode, cursor and background.
#include "graphics/background_picture.h"
#include "graphics/draw.h"
#include "messages/messages.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Null when the call has no services or no engine; every handler below then falls back to doing
// nothing or pushing a default.
EngineCalls* Engine(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->engine : nullptr;
}

// Pops in reverse of (x, y, width, height, flags). Only bit 0 of the flags reaches the engine, as
// a bool. With no engine the call pushes 1.
void CreateWindow(NativeCall& call) {
  int32_t flags = call.PopInt();
  int32_t height = call.PopInt();
  int32_t width = call.PopInt();
  int32_t y = call.PopInt();
  int32_t x = call.PopInt();
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->CreateGameWindow(x, y, width, height, (flags & 1) != 0) : 1);
}

// Asset 0 keeps the back buffer from frame to frame; any other asset is drawn
// into the background, which is copied again from then on. Reports the
// asset's faults; true when the background may be shown.
bool SetBackground(NativeCall& call, EngineCalls& engine, AssetId asset, int32_t flags) {
  if (asset == 0) {
    engine.SetSkipBackground(true);
    return true;
  }
  Surface* background = engine.background();
  NativeServices* services = call.services();
  if (!background || !services->assets) {
    // Without a window there is no background to draw into.
    return false;
  }
  // Each failure reports an error and returns false, leaving the skip-background setting as it
  // was.
  switch (DrawBackgroundPicture(*services->assets, asset, flags, *background)) {
    case BackgroundResult::kMissing:
      call.Error("Window:background() attempted to load a background image %d that does not exist\n",
                 asset);
      return false;
    case BackgroundResult::kBadType:
      call.Error("Window:background() invalid format of image %d\n", asset);
      return false;
    case BackgroundResult::kBadImage:
      call.Error("Window:background() bad format of image %d\n", asset);
      return false;
    case BackgroundResult::kDrawn:
      break;
  }
  // The back buffer stops being kept only after a successful draw.
  engine.SetSkipBackground(false);
  return true;
}

// The result of `SetBackground` is not used here.
void SetBackgroundCall(NativeCall& call) {
  int32_t flags = call.PopInt();
  int32_t asset = call.PopInt();
  if (EngineCalls* engine = Engine(call)) SetBackground(call, *engine, asset, flags);
}

void ShowBackground(NativeCall& call) {
  int32_t flags = call.PopInt();
  int32_t asset = call.PopInt();
  EngineCalls* engine = Engine(call);
  // The background is shown only when `SetBackground` succeeds, which includes asset 0.
  if (engine && SetBackground(call, *engine, asset, flags)) engine->ShowBackgroundNow();
}

// Both arguments are popped and ignored; the window never moves.
void MoveWindow(NativeCall& call) {
  call.PopInt();
  call.PopInt();
  LogPlain("Unable to move window\n");
}

// Pushes 0 when there is no engine.
void WindowLeft(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->WindowLeft() : 0);
}

void WindowTop(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->WindowTop() : 0);
}

void ClientWidth(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->ClientWidth() : 0);
}

void ClientHeight(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->ClientHeight() : 0);
}

void SetTitle(NativeCall& call) {
  std::string title = call.PopString();
  if (EngineCalls* engine = Engine(call)) engine->SetWindowTitle(title);
}

// Before a window exists the display-mode calls do nothing and answer 0.
void SetDisplayMode(NativeCall& call) {
  // Mode 2 leaves full screen and pushes 0. Any other mode tries to enter full screen and pushes
  // the engine's answer.
  int32_t mode = call.PopInt();
  EngineCalls* engine = Engine(call);
  if (!engine || !engine->HasWindow()) {
    call.PushInt(0);
    return;
  }
  if (mode == 2) {
    engine->LeaveFullScreen();
    call.PushInt(0);
  } else {
    call.PushInt(engine->EnterFullScreen());
  }
}

void GetDisplayMode(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  if (!engine || !engine->HasWindow()) {
    call.PushInt(0);
    return;
  }
  // Answers in the numbering `SetDisplayMode` takes, where 2 means windowed; 0 means there is no
  // window.
  call.PushInt(engine->IsFullScreen() ? 1 : 2);
}

void SetCursor(NativeCall& call) {
  // The kind is passed to the engine unchanged, and only once a window exists.
  int32_t kind = call.PopInt();
  EngineCalls* engine = Engine(call);
  if (engine && engine->HasWindow()) engine->SetCursor(kind);
}

// The colour's bits are reinterpreted as `uint32_t`, so -1 becomes 0xFFFFFFFF. The fill is not
// shown until the background is next copied or shown.
void FillBackground(NativeCall& call) {
  int32_t colour = call.PopInt();
  EngineCalls* engine = Engine(call);
  if (!engine) return;
  if (Surface* background = engine->background()) FillSurface(*background, static_cast<uint32_t>(colour));
}

// Like `FillBackground`, but the background is shown at once. Neither call changes the
// skip-background setting.
void ShowColour(NativeCall& call) {
  int32_t colour = call.PopInt();
  EngineCalls* engine = Engine(call);
  if (!engine) return;
  Surface* background = engine->background();
  if (!background) return;
  FillSurface(*background, static_cast<uint32_t>(colour));
  engine->ShowBackgroundNow();
}

constexpr NativeCallEntry kWindowCalls[] = {
    {90001, CreateWindow},   {90002, SetBackgroundCall}, {90003, MoveWindow},
    {90006, WindowLeft},     {90007, WindowTop},         {90008, ClientWidth},
    {90009, ClientHeight},   {90010, SetTitle},          {90012, SetDisplayMode},
    {90013, GetDisplayMode}, {90014, SetCursor},         {90015, FillBackground},
    {90016, ShowBackground}, {90017, ShowColour},
};

}  // namespace

NativeCallTable WindowCalls() { return kWindowCalls; }

}  // namespace vorlax
