// System message boxes: SDL's where a display exists, standard error otherwise.
#pragma once
#include <string>

namespace vorlax {

enum class MessageIcon { kInformation, kExclamation, kError };

// Blocks until the user closes the box.
void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon);
// A Yes/No question; true for Yes. Without a display the answer is Yes.
bool AskYesNo(const std::string& caption, const std::string& text, MessageIcon icon);

// The window that owns message boxes, if any (an opaque SDL_Window*, set by the window layer).
void SetMessageBoxOwner(void* native_window);
// Whether boxes are shown on screen (false: headless, no display).
bool HasDisplay();

}  // namespace vorlax
