/*
 * Turns replay text into frame-tagged input events and plays them back frame by frame.
 * ParseInputReplay splits each line into blank-separated words, reads the frame number and passes
 * the words to ParseEvent, stopping at the first bad line. ReplayPlayer sorts the events by frame
 * once; EventsFor then moves a cursor forward, giving out each event once and recording held keys
 * and buttons for KeyHeld and ButtonHeld.
 */
#include "platform/input_replay.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vorlax::platform {
namespace {

using Kind = InputEvent::Kind;

// '\n' is absent because ParseInputReplay has already split lines there.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Runs of blanks give no empty words, so a blank line yields an empty list.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A decimal number, '-' allowed, within [low, high]; nothing else in the word.
template <typename T>
bool Number(std::string_view word, T low, T high, T& out) {
  T value{};
  // from_chars rejects '+' and leading spaces, takes '-' only for signed T, and fails on values
  // outside T; the end check rejects trailing text such as "5x".
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool Int32(std::string_view word, int32_t& out) {
  return Number<int32_t>(word, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), out);
}

bool Button(std::string_view word, int32_t& code) {
  if (word == "L") code = 0;
  else if (word == "R") code = 1;
  else return false;
  return true;
}

// The events of one line (after its frame number); false when it does not parse.
bool ParseEvent(const std::vector<std::string_view>& w, std::vector<InputEvent>& out) {
  const std::string_view name = w[1];
  const size_t args = w.size() - 2;
  InputEvent e;
  if (name == "keydown" || name == "keyup") {
    if (args != 1 || !Number<int32_t>(w[2], 0, 255, e.code)) return false;
    e.kind = name == "keydown" ? Kind::kKeyDown : Kind::kKeyUp;
  } else if (name == "char") {
    if (args != 1 || !Number<int32_t>(w[2], 1, 255, e.code)) return false;
    e.kind = Kind::kCharacter;
  } else if (name == "move") {
    if (args != 2 || !Int32(w[2], e.x) || !Int32(w[3], e.y)) return false;
    e.kind = Kind::kMouseMove;
  } else if (name == "down" || name == "up" || name == "dblclick") {
    if (args != 3 || !Button(w[2], e.code) || !Int32(w[3], e.x) || !Int32(w[4], e.y)) return false;
    // The move comes first so the pointer is at X Y when the button event is handled; one line
    // thus gives two events.
    out.push_back({Kind::kMouseMove, 0, e.x, e.y});
    e.kind = name == "down" ? Kind::kButtonDown : name == "up" ? Kind::kButtonUp : Kind::kDoubleClick;
  } else if (name == "wheel") {
    // Limits steps so that steps * 120 stays within int32: at most 17895697 notches either way.
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max() / kWheelDelta;
    int32_t steps = 0;
    if (args != 1 || !Number<int32_t>(w[2], -kMost, kMost, steps)) return false;
    e.kind = Kind::kWheel;
    e.code = steps * kWheelDelta;
  } else if (name == "focus") {
    if (args != 1 || !Number<int32_t>(w[2], 0, 1, e.code)) return false;
    e.kind = Kind::kFocus;
  } else if (name == "close") {
    if (args != 0) return false;
    e.kind = Kind::kClose;
  } else {
    return false;
  }
  out.push_back(e);
  return true;
}

}  // namespace

InputReplay ParseInputReplay(std::string_view text) {
  InputReplay replay;
  int32_t line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::vector<std::string_view> words = Words(line);
    // Only a first word starting with '#' makes a comment; a '#' later on the line is just another
    // word and usually makes the line fail.
    if (words.empty() || words[0].front() == '#') continue;
    uint64_t frame = 0;
    std::vector<InputEvent> events;
    if (words.size() < 2 || !Number<uint64_t>(words[0], 0, std::numeric_limits<uint64_t>::max(), frame) ||
        !ParseEvent(words, events)) {
      // One bad line discards every event parsed so far, so a replay is used whole or not at all;
      // the error keeps the 1-based line number and the line without its CR.
      replay.events.clear();
      replay.error = ReplayParseError{line_number, std::string(line)};
      return replay;
    }
    for (const InputEvent& e : events) replay.events.push_back({frame, e});
  }
  return replay;
}

ReplayPlayer::ReplayPlayer(std::vector<ReplayEvent> events) : events_(std::move(events)) {
  // A file may list its frames out of order; each frame keeps its own order.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
}

void ReplayPlayer::EventsFor(uint64_t frame, std::vector<InputEvent>& out) {
  // Every undelivered event at or before `frame` is given out, so skipped frames lose nothing;
  // next_ never moves back.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const InputEvent& e = events_[next_++].event;
    switch (e.kind) {
      case Kind::kKeyDown:
      case Kind::kKeyUp:
        if (e.code >= 0 && e.code < 256) keys_[e.code] = e.kind == Kind::kKeyDown;
        break;
      case Kind::kButtonDown:
      case Kind::kDoubleClick:
      case Kind::kButtonUp:
        // A double click counts as a press, so the button stays held until its up.
        if (e.code == 0 || e.code == 1) buttons_[e.code] = e.kind != Kind::kButtonUp;
        break;
      default:
        break;
    }
    out.push_back(e);
  }
}

bool ReplayPlayer::KeyHeld(int32_t virtual_key) const {
  // The mouse buttons have virtual keys of their own, as on Windows.
  if (virtual_key == vk::kLeftButton && buttons_[0]) return true;
  if (virtual_key == vk::kRightButton && buttons_[1]) return true;
  return virtual_key >= 0 && virtual_key < 256 && keys_[virtual_key];
}

bool ReplayPlayer::ButtonHeld(int32_t button) const {
  return (button == 0 || button == 1) && buttons_[button];
}

}  // namespace vorlax::platform
