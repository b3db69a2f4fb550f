#include "host/quit.h"

#include "text/format.h"

namespace vorlax {

QuitQuestion SplitQuitConfirmation(const std::string& text) {
  std::string whole = CutText(text);
  size_t split = whole.find_first_of("\n^");
  if (split != std::string::npos && split > 0 && split + 1 < whole.size())
    return {whole.substr(0, split), whole.substr(split + 1)};
  return {"Quit?", whole};
}

void QuitRoutine::Quit(int code, const std::string& confirmation) {
  if (quitting_) {
    // Quitting again from inside the shutdown (an unboot script, an error in
    // it): let the first call finish, but keep a failure's code.
    if (code != 0) exit_code_ = code;
    return;
  }
  std::string text = confirmation;
  if (code == kQuitAskingCode && steps_.confirmation_text) text = steps_.confirmation_text();
  bool full_screen = steps_.is_full_screen && steps_.is_full_screen();
  if (!full_screen && !text.empty() && steps_.ask) {
    if (!steps_.ask(SplitQuitConfirmation(text))) return;
  }

  quitting_ = true;
  exit_code_ = code;
  if (steps_.shut_down_vm) steps_.shut_down_vm();
  if (steps_.tear_down_engine) steps_.tear_down_engine();
  if (steps_.unload_front_end) steps_.unload_front_end();
  if (steps_.release_console) steps_.release_console();
  if (steps_.end_process) steps_.end_process(exit_code_);
  // Reached only when ending the process was intercepted (tests).
  quitting_ = false;
}

}  // namespace vorlax
