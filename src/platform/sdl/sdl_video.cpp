/*
 * Starts SDL video after setting the hints each start needs; each successful start needs one stop.
 */
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

namespace vorlax::platform {

bool StartSdlVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopSdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

}  // namespace vorlax::platform
