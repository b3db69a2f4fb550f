// The engine's command line: which game, which boot class, how to debug.
#pragma once
#include <string>

namespace vorlax {

struct CommandLineOptions {
  // The game's name: packs, user folder, settings file.
  std::string base_name;
  // Empty when the command line named no class.
  std::string boot_class_name;
  // The rest of the line for the boot script, every space turned into 0xFF.
  std::string boot_arguments;
  // Folders for loose files, separated by semicolons (-i).
  std::string search_path;
  bool pack_mode = true;
  // 0 off, 1 front-end library, 2 console.
  int debug_mode = 0;
  bool break_at_start = false;
  bool allow_several_instances = false;
};

// Parses the command-line text (without the program name). base_name is the
// executable's name, kept unless a naming word replaces it.
CommandLineOptions ParseCommandLine(const std::string& text, const std::string& base_name);

// POSIX hands main the words one by one: join them back into the text the
// parser reads, single spaces between them.
std::string JoinArguments(int argc, const char* const* argv);

// The replacement of a space in the boot arguments.
inline constexpr char kBootArgumentSeparator = '\xFF';

}  // namespace vorlax
