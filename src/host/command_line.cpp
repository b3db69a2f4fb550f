/*
 * Splits command-line text into words and turns the leading options, then the first other word,
 * into CommandLineOptions. Reading stops at the first word that is neither a known option nor an
 * option skipped outside pack mode. That word and the rest of the line become the boot arguments,
 * with every space replaced by kBootArgumentSeparator.
 */
#include "host/command_line.h"

#include <algorithm>

namespace vorlax {

namespace {

// Walks the text word by word; runs of spaces count as one separator.
class WordReader {
 public:
  explicit WordReader(const std::string& text) : text_(text) {}

  // False when only spaces are left.
  bool Next(std::string& word) {
    SkipSpaces();
    if (position_ >= text_.size()) return false;
    size_t end = text_.find(' ', position_);
    if (end == std::string::npos) end = text_.size();
    word = text_.substr(position_, end - position_);
    position_ = end;
    return true;
  }

  // Everything after the separator that follows the last word, unchanged.
  std::string Rest() {
    SkipSpaces();
    return text_.substr(position_);
  }

 private:
  void SkipSpaces() {
    while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  }

  const std::string& text_;
  size_t position_ = 0;
};

}  // namespace

CommandLineOptions ParseCommandLine(const std::string& text, const std::string& base_name) {
  CommandLineOptions options;
  options.base_name = base_name;
  WordReader reader(text);
  bool naming_word_next = false;
  std::string word;
  while (reader.Next(word)) {
    // Next never yields an empty word, so word[0] always exists.
    if (word[0] == '-') {
      // Only the second character counts, so -debug is -d.
      char option = word.size() > 1 ? word[1] : '\0';
      switch (option) {
        case 'D':
          options.debug_mode = 0;
          continue;
        case 'a':
          options.pack_mode = false;
          continue;
        case 'b':
          options.debug_mode = 1;
          options.break_at_start = true;
          continue;
        case 'd':
          // "-dc" selects the console (2). "-d" and any other word starting with "-d" select 1.
          options.debug_mode = (word.size() > 2 && word[2] == 'c') ? 2 : 1;
          continue;
        case 'i':
          // "-ipath" takes the path from the same word. "-i" on its own takes the next word, or
          // clears the path when no word follows.
          if (word.size() > 2) {
            options.search_path = word.substr(2);
          } else if (!reader.Next(options.search_path)) {
            options.search_path.clear();
          }
          continue;
        case 'm':
          options.allow_several_instances = true;
          continue;
        case 'p':
          // "-p" also lets the next plain word name the game even in pack mode.
          options.pack_mode = true;
          naming_word_next = true;
          continue;
        default:
          // Unknown options belong to the game in pack mode.
          if (!options.pack_mode) continue;
          options.boot_arguments = word + " " + reader.Rest();
          break;
      }
    } else if (!options.pack_mode || naming_word_next) {
      options.boot_class_name = word;
      options.base_name = word;
      options.boot_arguments = " " + reader.Rest();
    } else {
      // With an empty rest the trailing space still becomes a separator: "x" alone gives "x"
      // followed by one 0xFF.
      options.boot_arguments = word + " " + reader.Rest();
    }
    // Each case that reaches here ends the scan. The switch cases that keep reading use continue,
    // which applies to the while loop.
    break;
  }
  std::replace(options.boot_arguments.begin(), options.boot_arguments.end(), ' ',
               kBootArgumentSeparator);
  return options;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    // A null entry adds no text but still gets its separating space.
    if (argv[i]) text += argv[i];
  }
  return text;
}

}  // namespace vorlax
