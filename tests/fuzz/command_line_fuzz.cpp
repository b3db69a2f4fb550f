// fuzz-links: vorlax_host
// Parses arbitrary command-line text the way start-up does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Command lines cannot hold a NUL.
  std::string text;
  for (size_t i = 0; i < size; ++i)
    if (data[i] != 0) text += static_cast<char>(data[i]);

  vorlax::CommandLineOptions options = vorlax::ParseCommandLine(text, "game");

  if (options.boot_arguments.find(' ') != std::string::npos) __builtin_trap();
  if (options.debug_mode < 0 || options.debug_mode > 2) __builtin_trap();
  // Only a naming word changes the base name, and then it is the class too.
  if (options.base_name != "game" && options.base_name != options.boot_class_name) __builtin_trap();
  if (options.base_name.find(' ') != std::string::npos) __builtin_trap();
  if (options.search_path.find(' ') != std::string::npos) __builtin_trap();

  // Without option words nothing can switch pack mode off or name the game.
  bool has_option_word = false;
  bool word_start = true;
  for (char c : text) {
    if (word_start && c == '-') has_option_word = true;
    word_start = c == ' ';
  }
  if (!has_option_word) {
    if (!options.pack_mode || options.base_name != "game" || !options.boot_class_name.empty())
      __builtin_trap();
    // The whole line, bar its leading spaces, becomes the boot arguments.
    size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) {
      std::string expected = text.substr(first);
      size_t end = expected.find(' ');
      std::string rest;
      if (end != std::string::npos) {
        size_t next = expected.find_first_not_of(' ', end);
        rest = next == std::string::npos ? "" : expected.substr(next);
        expected = expected.substr(0, end);
      }
      expected += " " + rest;
      for (char& c : expected)
        if (c == ' ') c = vorlax::kBootArgumentSeparator;
      if (options.boot_arguments != expected) __builtin_trap();
    }
  }
  return 0;
}
