// Input replay (VORLAX_INPUT): a text file of window events keyed by the
// frame step before which they arrive.
//
//   FRAME EVENT ARGS      one event a line; '#' starts a comment line
//   keydown VK | keyup VK | char CODE | move X Y | down L|R X Y | up L|R X Y
//   dblclick L|R X Y | wheel STEPS | focus 0|1 | close
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_event.h"

namespace vorlax::platform {

struct ReplayEvent {
  uint64_t frame = 0;
  InputEvent event;
};

struct ReplayParseError {
  int32_t line = 0;  // 1-based
  std::string text;  // the line as written
};

// Events in file order. `down`, `up` and `dblclick` become a move to X Y
// followed by the button event; `wheel N` a kWheel of N × 120.
struct InputReplay {
  std::vector<ReplayEvent> events;
  std::optional<ReplayParseError> error;
};
InputReplay ParseInputReplay(std::string_view text);

// Hands the events of each frame out once, in order, and keeps the key and
// button states the replayed events leave held.
class ReplayPlayer {
 public:
  explicit ReplayPlayer(std::vector<ReplayEvent> events);
  // Appends the events of frame `frame` (and of any earlier frame not yet
  // delivered) to `out`.
  void EventsFor(uint64_t frame, std::vector<InputEvent>& out);
  bool KeyHeld(int32_t virtual_key) const;
  bool ButtonHeld(int32_t button) const;

 private:
  std::vector<ReplayEvent> events_;
  size_t next_ = 0;
  bool keys_[256] = {};
  bool buttons_[2] = {};
};

}  // namespace vorlax::platform
