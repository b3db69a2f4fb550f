// The platform layer's process-wide state, held by one owner object. Only the
// platform layer's own files include this header.
#pragma once
#include <functional>
#include <mutex>
#include <string>

#include "platform/message_pump.h"

namespace vorlax::platform {

class ProcessState {
 public:
  static ProcessState& Instance();

  std::mutex mutex;
  // Set once at start-up from argv[0]; empty until then.
  std::string executable_path;
  MessagePump message_pump;
  std::function<void()> idle_hook;
  // SDL_Window* of the game window, owner of message boxes.
  void* message_box_owner = nullptr;
};

}  // namespace vorlax::platform
