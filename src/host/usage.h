// What the engine says about itself: --help and --version, and the one line
// for a folder that holds no game.
#pragma once
#include <optional>
#include <string>

#include "host/command_line.h"

namespace vorlax {

// The text to print for "--help" or "--version" as the first word, or nullopt.
std::optional<std::string> InformationRequest(const std::string& first_word);

// nullopt when the current folder holds the game the options name; else one
// line saying what was looked for, where, and how to name a game.
std::optional<std::string> MissingGameText(const CommandLineOptions& options,
                                           const std::string& boot_class_name);

}  // namespace vorlax
