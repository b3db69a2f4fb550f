// Last error codes of a PrefsDocument document. The numbers are what scripts
// read back through the INIPrefs calls, so they must not change.
#pragma once

namespace vorlax {

enum class PrefsError : int {
  kOk = 0,
  // The file cannot be opened, or a header without a name or a stray
  // closing line at the top level.
  kCannotOpen = 1,
  // A header without a name, or a closing line, inside a section.
  kSectionSyntax = 2,
  // No such section, or no current section (the document has no root).
  kNoSection = 3,
  kNoKey = 4,
  // A section along a path cannot be created (nesting too deep).
  kPathMissing = 5,
  kCannotWrite = 7,
  // Next line went past the last line of the current section.
  kEndOfSection = 8,
  // A scrambled value failed its checksum.
  kBadChecksum = 9,
  // A name or value the file format cannot hold (it would read back as
  // something else); nothing was changed.
  kUnstorableText = 10,
};

}  // namespace vorlax
