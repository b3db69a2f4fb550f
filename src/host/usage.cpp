/*
 * Answers the two information requests and writes the one-line diagnosis for a folder that holds
 * no game. InformationRequest compares the first command-line word exactly. MissingGameText checks
 * the current folder: for packs in pack mode, and otherwise for Assets.def or the boot class's
 * .zcl file.
 */
#include "host/usage.h"

#include "graphics/image_decode.h"
#include "platform/paths.h"

#ifndef VORLAX_VERSION
// A build that does not define the version reports it as "unknown" in the --version line.
#define VORLAX_VERSION "unknown"
#endif

namespace vorlax {

// Only exact matches count, so "-help" or "--Help" give nullopt and start-up goes on with the full
// command line.
std::optional<std::string> InformationRequest(const std::string& first_word) {
  if (first_word == "--version") {
    // The library versions are the ones the picture libraries report at run time, and the text
    // ends in a line feed for direct printing.
    return std::string("vorlax ") + VORLAX_VERSION + " (libpng " + PngLibraryVersion() + ", libjpeg " +
           JpegLibraryVersion() + ")\n";
  }
  if (first_word != "--help") return std::nullopt;
  return
      "usage: vorlax [options] [boot arguments]\n"
      "\n"
      "Plays the game whose packs (NAME-000000.tb, ...) lie in the current folder;\n"
      "NAME is the program's own name, so a link named after the game plays it.\n"
      "\n"
      "  -p NAME    play the game NAME\n"
      "  -a [NAME]  play loose files listed in Assets.def (NAME: the boot class)\n"
      "  -i DIR;DIR more folders where loose files are looked for\n"
      "  -d         start the debugger front-end library\n"
      "  -dc        start the console debugger (output and commands in this terminal)\n"
      "  -b         break before the first script instruction\n"
      "  -m         allow several copies of the game at once\n"
      "  --help     this text\n"
      "  --version  the version of the engine and its picture libraries\n"
      "\n"
      "Automated runs: VORLAX_HEADLESS=1 (no window, no audio device),\n"
      "VORLAX_MAX_FRAMES=N, VORLAX_FRAME_DUMP=DIR, VORLAX_VIRTUAL_TIME=1,\n"
      "VORLAX_INPUT=FILE (input replay), VORLAX_AUDIO_DUMP=FILE (the mixed sound as a WAV file).\n";
}

std::optional<std::string> MissingGameText(const CommandLineOptions& options,
                                           const std::string& boot_class_name) {
  std::string here = CurrentFolder();
  if (options.pack_mode) {
    // One file matching NAME-*.tb is enough. For a base name "Game", a lone "Game-000003.tb"
    // passes, although the message below names only the first pack.
    if (!ListFolder(options.base_name + "-*.tb", 0, false).empty()) return std::nullopt;
    return "vorlax: no game here: no packs named " + options.base_name + "-000000.tb in " + here +
           "; name a game with -p NAME, start the engine through a link named after the game, "
           "or play loose files with -a\n";
  }
  // Loose files may also come from the -i folders, which are not searched here.
  if (!options.search_path.empty() || FileExists("Assets.def") ||
      FileExists(boot_class_name + ".zcl"))
    return std::nullopt;
  // Reached only when there are no -i folders and neither Assets.def nor the boot class file lies
  // in the current folder.
  return "vorlax: no game here: neither Assets.def nor " + boot_class_name + ".zcl in " + here +
         "; run the engine in the game's folder or name the boot class with -a NAME\n";
}

}  // namespace vorlax
