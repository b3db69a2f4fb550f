// The quit routine: the only orderly way out of the program.
#pragma once
#include <functional>
#include <string>

namespace vorlax {

// The exit code that always asks, with the game's quit confirmation text.
inline constexpr int kQuitAskingCode = 10000;

struct QuitQuestion {
  std::string caption;
  std::string message;
};

// Splits a confirmation text at its first line feed or '^' into caption and
// message; without both parts the caption is "Quit?" and the message the whole
// text (cut to 1023 characters).
QuitQuestion SplitQuitConfirmation(const std::string& text);

// What quitting touches, in the order of shutting down. Empty steps are skipped.
struct QuitSteps {
  std::function<bool()> is_full_screen;
  // The game's quit confirmation text (set by a script).
  std::function<std::string()> confirmation_text;
  // true for Yes.
  std::function<bool(const QuitQuestion&)> ask;
  std::function<void()> shut_down_vm;
  std::function<void()> tear_down_engine;
  std::function<void()> unload_front_end;
  std::function<void()> release_console;
  std::function<void(int)> end_process;
};

class QuitRoutine {
 public:
  explicit QuitRoutine(QuitSteps steps) : steps_(std::move(steps)) {}

  // Returns only when the user declines (or when called again while already
  // shutting down, in which case the first call finishes the job).
  void Quit(int code, const std::string& confirmation);

 private:
  QuitSteps steps_;
  bool quitting_ = false;
  int exit_code_ = 0;
};

}  // namespace vorlax
