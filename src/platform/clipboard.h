// The desktop's clipboard, holding text. Scripts' text is Windows-1252; the
// desktop speaks UTF-8, so texts are converted on the way in and out. Where
// there is no display (headless runs, tests) the clipboard is this process's
// own, so a text written is read back the same.
#pragma once
#include <string>

namespace vorlax::platform {

// False when the clipboard could not take the text.
bool SetClipboardText(const std::string& text);
// Empty when the clipboard holds no text or cannot be read.
std::string ClipboardText();

}  // namespace vorlax::platform
