// The engine's window and display: creating the window and its surfaces,
// the display mode, rendering and presenting each frame, the performance
// bar, screenshots and the frame dump of automated runs.
#include <algorithm>
#include <cstdio>

#include "graphics/draw.h"
#include "graphics/image_write.h"
#include "host/engine.h"
#include "messages/messages.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "text/text_compare.h"

namespace vorlax {
namespace {

// The `Display` section of the user settings: how the frame fills the window.
platform::DisplayOptions ReadDisplayOptions(PrefsDocument& settings) {
  // Only "stretch" (in any case) changes the scale mode, which otherwise stays at the options'
  // default; only "smooth" turns smoothing on.
  platform::DisplayOptions options;
  std::string scale = settings.Get("Display", "Scale", "integer").value_or("integer");
  if (EqualsIgnoringCase(scale, "stretch")) options.scale = platform::ScaleMode::kStretch;
  std::string filter = settings.Get("Display", "Filter", "nearest").value_or("nearest");
  options.smooth = EqualsIgnoringCase(filter, "smooth");
  return options;
}

}  // namespace

int32_t Engine::CreateGameWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                 bool full_screen) {
  // Returns 0 on success and 1 on failure; it also fails when a window already exists or no
  // GameWindow was made.
  if (window_created_ || !window_) return 1;
  // The debugger keeps the window where it does not cover the debugger's own.
  bool centre = false;
  // In debug mode the window is pinned at (15, 10); otherwise (0, 0) asks for centring and any
  // other position goes to PlaceWindow to correct.
  if (debug_mode != 0) {
    x = 15;
    y = 10;
  } else if (x == 0 && y == 0) {
    centre = true;
  }
  if (!window_->Create(x, y, centre, width, height, ReadDisplayOptions(user_settings))) return 1;

  // The back buffer is a view over the window's own frame pixels, so drawing into it is what
  // Present shows.
  back_buffer_ = WrapPixels(window_->frame_pixels(), width, height, window_->pitch());
  background_ = CreatePlainSurface(width, height, 0, 0x000000);
  // Without a background the window is closed again and window_created_ stays false, so a later
  // call can retry.
  if (background_.bad) {
    window_->Destroy();
    return 1;
  }
  window_created_ = true;
  skip_background_ = false;
  // Asset loads light the indicator while the debug lights are on.
  assets.load_indicator = [this](bool on) {
    // DestroyWindow clears this callback before the window goes, so asset loads never reach a
    // closed window.
    if (show_debug_lights && window_) window_->SetLoadIndicator(on);
  };
  // A failed switch to full screen does not fail creation: the window still counts as created and
  // 0 is returned.
  if (full_screen) EnterFullScreen();
  return 0;
}

void Engine::DestroyWindow() {
  if (!window_created_) return;
  assets.load_indicator = nullptr;
  window_->Destroy();
  back_buffer_.Free();
  background_.Free();
  window_created_ = false;
}

void Engine::SetWindowTitle(const std::string& title) {
  if (window_) window_->SetTitle(title);
}

int32_t Engine::WindowLeft() const { return window_created_ ? window_->Position().x : 0; }
int32_t Engine::WindowTop() const { return window_created_ ? window_->Position().y : 0; }
int32_t Engine::ClientWidth() const { return window_created_ ? window_->client_width() : 0; }
int32_t Engine::ClientHeight() const { return window_created_ ? window_->client_height() : 0; }

// Returns 0 when already full screen or when the switch worked, and 1 when there is no window or
// the switch failed; each attempt records OK or FAILED under Status.
int32_t Engine::EnterFullScreen() {
  if (!window_created_) return 1;
  if (window_->full_screen()) return 0;
  // What the settings have always recorded about the full-screen set-up.
  user_settings.SetInteger("Status", "MMX", user_settings.GetInteger("General", "MMX", 1));
  bool entered = window_->EnterFullScreen();
  user_settings.Set("Status", "FullScreen", entered ? "OK" : "FAILED");
  return entered ? 0 : 1;
}

void Engine::LeaveFullScreen() {
  if (window_created_) window_->LeaveFullScreen();
}

bool Engine::IsFullScreen() const { return window_created_ && window_->full_screen(); }

void Engine::ToggleFullScreen() {
  if (IsFullScreen()) {
    LeaveFullScreen();
  } else {
    EnterFullScreen();
  }
}

void Engine::SetCursor(int32_t kind) {
  if (window_created_) window_->SetCursor(kind);
}

void Engine::ShowBackgroundNow() {
  if (!window_created_) return;
  CopySurface(back_buffer_, background_);
  window_->Present();
}

// Clock readings between the phases fill the timings, so the bar drawn in this call shows the
// previous call's background, draw and present times. The bar is drawn before the screenshot and
// the present, so both include it, and the frame dump comes after presenting.
void Engine::RenderAndPresent() {
  int64_t t0 = MicrosecondsNow();
  if (!skip_background_) CopySurface(back_buffer_, background_);
  int64_t t1 = MicrosecondsNow();
  drawables.DrawAll(back_buffer_);
  int64_t t2 = MicrosecondsNow();
  if (performance_bar) DrawPerformanceBar();
  if (screenshot_requested) {
    TakeScreenshot(0);
    screenshot_requested = false;
  }
  window_->Present();
  int64_t t3 = MicrosecondsNow();
  background_time_us = t1 - t0;
  draw_time_us = t2 - t1;
  present_time_us = t3 - t2;
  if (!frame_dump_folder_.empty()) DumpFrame();
}

void Engine::DrawPerformanceBar() {
  char title[64];
  std::snprintf(title, sizeof title, "Mouse: %d, %d", mouse_.x, mouse_.y);
  SetWindowTitle(title);

  // A zero duration counts as 1 ms. The scale has ticks every 20 pixels and uses 2 pixels per
  // frame per second, so 20 ms frames give 50 fps and a green bar ending at x 110, and a target of
  // 60 puts the double marker at x 130.
  int64_t duration = frame_duration <= 0 ? 1 : frame_duration;
  int32_t fps = static_cast<int32_t>(std::clamp<int64_t>(1000 / duration, 0, 300));
  Surface& s = back_buffer_;
  SetDrawColour(s, 0xFFFFFF);
  for (int32_t x = 10; x <= 410; x += 20) DrawVLine(s, x, 7, 16);
  int32_t marker = 2 * target_frame_rate + 10;
  DrawVLine(s, marker, 4, 18);
  DrawVLine(s, marker + 1, 4, 18);
  SetDrawColour(s, 0x00FF00);
  for (int32_t y = 10; y <= 13; ++y) DrawHLine(s, 10, y, 2 * fps + 10);
  SetDrawColour(s, 0xFFFFFF);
  for (int32_t x = 10; x <= 990; x += 20) DrawVLine(s, x, 27, 48);
  // One pixel per 50 microseconds, four rows each.
  struct Bar {
    int64_t microseconds;
    uint32_t colour;
    int32_t top;
  };
  const Bar bars[] = {{background_time_us, 0x00FFFF, 30},
                      {script_time_us, 0xFF0000, 34},
                      {draw_time_us, 0xFFFF00, 38},
                      {present_time_us, 0xFF00FF, 42}};
  for (const Bar& bar : bars) {
    SetDrawColour(s, bar.colour);
    // For example, 5000 microseconds of script time gives 100 pixels, a red bar from x 10 to 110;
    // the lower ticks are 20 pixels, one millisecond, apart.
    int64_t length = std::clamp<int64_t>(bar.microseconds / 50, 0, 1 << 20);
    for (int32_t y = bar.top; y < bar.top + 4; ++y)
      DrawHLine(s, 10, y, static_cast<int32_t>(length + 10));
  }
}

void Engine::TakeScreenshot(int32_t number) {
  int32_t quality = user_settings.GetInteger("ScreenShots", "Quality", 80);
  std::string desktop = PathVariables::Instance().Get("desktop").value_or("");
  std::string folder = user_settings.Get("ScreenShots", "Folder", desktop.c_str()).value_or(desktop);
  // Without a folder the screenshots go to the current folder rather than to
  // the root of the file system.
  if (folder.empty()) folder.push_back('.');
  auto name = [&folder](int32_t n) {
    char path[1100];
    std::snprintf(path, sizeof path, "%s\\snap-%02d.jpg", folder.c_str(), n);
    return std::string(path);
  };
  // Number 0 takes one past the highest existing snap-NN from 01 to 99, not the first gap: with
  // snap-01 and snap-05 present the new file is snap-06.
  if (number == 0) {
    number = 1;
    for (int32_t n = 1; n <= 99; ++n) {
      if (FileExists(name(n))) number = n + 1;
    }
  }
  // After snap-99 every further screenshot would overwrite snap-100.
  if (number > 99) {
    LogPlain("Screenshot not taken: snap-99.jpg exists in %s; move the screenshots away to take more\n",
             folder.c_str());
    return;
  }
  if (!WriteJpeg(name(number), back_buffer_, quality))
    LogPlain("Screenshot %s could not be written\n", name(number).c_str());
}

// The counter advances even after a failure, and the first frame is frame-000001.png; the folder
// is created on demand before each write.
void Engine::DumpFrame() {
  ++dumped_frames_;
  if (frame_dump_failed_) return;
  char file[32];
  std::snprintf(file, sizeof file, "frame-%06llu.png", static_cast<unsigned long long>(dumped_frames_));
  std::string path = frame_dump_folder_;
  path.append("/").append(file);
  if (!FolderExists(frame_dump_folder_)) CreateFolders(frame_dump_folder_);
  if (!WritePng(path, back_buffer_)) {
    // Said once: a run with a full disk should not flood its output.
    WriteStderr(std::string("vorlax: cannot write the frame dump ").append(path).append("\n"));
    frame_dump_failed_ = true;
  }
}

}  // namespace vorlax
