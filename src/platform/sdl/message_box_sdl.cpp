// Message boxes through SDL where a display exists; on a headless machine
// the text goes to standard error so that nothing waits for a click.
#include <SDL.h>

#include <cstdio>

#include "platform/environment.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/sdl/sdl_video.h"

namespace vorlax {
namespace {

Uint32 IconFlags(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kExclamation:
      return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::kError:
      return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::kInformation:
      break;
  }
  return SDL_MESSAGEBOX_INFORMATION;
}

void WriteToStderr(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

SDL_Window* Owner() {
  auto& state = platform::ProcessState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  return static_cast<SDL_Window*>(state.message_box_owner);
}

// Shows the box; false when SDL could not show it. `button` gets the id of
// the button pressed (-1 when the box was closed without one).
bool ShowSdlBox(const SDL_MessageBoxData& data, int& button) {
  bool started_video = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (!platform::StartSdlVideo()) return false;
    started_video = true;
  }
  bool shown = SDL_ShowMessageBox(&data, &button) == 0;
  if (started_video) platform::StopSdlVideo();
  return shown;
}

bool IsSet(const char* name) {
  std::optional<std::string> value = GetEnvironmentVariable(name);
  return value && !value->empty();
}

}  // namespace

bool HasDisplay() {
  std::optional<std::string> headless = GetEnvironmentVariable("VORLAX_HEADLESS");
  if (headless && !headless->empty() && *headless != "0") return false;
  std::optional<std::string> driver = GetEnvironmentVariable("SDL_VIDEODRIVER");
  if (driver && (*driver == "dummy" || *driver == "offscreen")) return false;
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void SetMessageBoxOwner(void* native_window) {
  auto& state = platform::ProcessState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.message_box_owner = native_window;
}

void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
  if (HasDisplay()) {
    SDL_MessageBoxButtonData button = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                       0, "OK"};
    SDL_MessageBoxData data = {IconFlags(icon), Owner(), caption.c_str(), text.c_str(), 1, &button, nullptr};
    int pressed = -1;
    if (ShowSdlBox(data, pressed)) return;
  }
  WriteToStderr(caption, text);
}

bool AskYesNo(const std::string& caption, const std::string& text, MessageIcon icon) {
  if (HasDisplay()) {
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data = {IconFlags(icon), Owner(), caption.c_str(), text.c_str(), 2, buttons, nullptr};
    int pressed = -1;
    // Closing the box without a button counts as No, as Escape does.
    if (ShowSdlBox(data, pressed)) return pressed == 1;
  }
  // Nobody can answer: the question is shown and taken as answered Yes.
  WriteToStderr(caption, text);
  return true;
}

}  // namespace vorlax
