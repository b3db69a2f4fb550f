// PrefsDocument: a tree-structured INI document with flat ("[Name]") and nested
// ("[Name" ... "]") sections, loaded from a file or memory, edited, and
// written back to its file. Used for the user settings, INI assets and the
// scripts' INIPrefs documents.
//
// Text arguments given as const char* may be nullptr where the operation
// allows "none". Every operation records its outcome as the last error.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "prefs/prefs_error.h"
#include "prefs/prefs_node.h"

namespace vorlax {

class PrefsDocument {
 public:
  // The path of documents parsed from memory; they are never written back.
  static constexpr const char* kMemoryPath = "$memory$";

  // A new document has no root: reads give their defaults (kNoSection)
  // until it is loaded or made empty.
  PrefsDocument() = default;
  // Closes the document, writing it back if it was modified.
  ~PrefsDocument();
  PrefsDocument(const PrefsDocument&) = delete;
  PrefsDocument& operator=(const PrefsDocument&) = delete;

  // Writes the current content back if it was modified, then reads and
  // parses the file. A file that cannot be opened leaves an empty document
  // (kCannotOpen) that is saved to `path` once modified; a parse error keeps
  // what was read before it and the document is never written back.
  PrefsError LoadFile(const std::string& path);
  // The same from a copy of `bytes`; never written back.
  PrefsError LoadMemory(std::string_view bytes);
  // Discards the content without writing it and starts with an empty root;
  // the path and the flags stay.
  PrefsError NewEmpty();
  // Writes back if modified (unless from memory or failed to parse), then
  // forgets everything, as a new document.
  PrefsError Close();
  // Writes the file if the document was modified and not from memory,
  // replacing the old file only once the new one is complete. kCannotWrite
  // when it cannot be written, or when the document failed to parse (it
  // must not overwrite the file it could not read in full).
  PrefsError Save();

  // Section paths: components separated by ':', '/' or '\'; a leading
  // separator starts at the root, anything else at the current section;
  // empty (or nullptr) is the current section. Empty components are skipped.
  PrefsError SelectSection(const char* path);
  // Creates every missing section along the path; does not mark the
  // document modified.
  PrefsError MakeSection(const char* path);
  // Empties the section and marks it deleted. When the current section was
  // inside it, the root becomes current. The root itself is not deleted.
  PrefsError DeleteSection(const char* path);

  // The value of the first key of that name in the section, or the default
  // (nullopt when the default is nullptr) with kNoKey.
  std::optional<std::string> Get(const char* section, const char* key, const char* default_value);
  int32_t GetInteger(const char* section, const char* key, int32_t default_value);
  // Creates the section path if needed and sets the first key of that name,
  // or adds it. A nullptr value deletes the first key of that name instead.
  // A key or section name or a value that would not read back as written
  // (see kUnstorableText) changes nothing.
  PrefsError Set(const char* section, const char* key, const char* value);
  PrefsError SetInteger(const char* section, const char* key, int32_t number);
  // Adds a raw line (creating the section path if needed); does not mark
  // the document modified.
  PrefsError AddRawLine(const char* section, const char* text);

  // The current section's children one by one: "name=value" for a key, the
  // text of a raw line, "[name" for a section, "" for a deleted section;
  // nullopt (kEndOfSection) after the last.
  std::optional<std::string> NextLine();
  // The document's text as it is saved, but with single line feeds.
  std::string ToText();

  PrefsError LastError() const { return last_error_; }
  const std::string& Path() const { return path_; }
  bool IsModified() const { return modified_; }
  bool IsFromMemory() const { return from_memory_; }
  bool ParseFailed() const { return parse_failed_; }
  // Whether reads and writes go through the scrambled value store.
  bool IsScrambled() const { return scrambled_; }
  void SetScrambled(bool on) { scrambled_ = on; }

  // The tree, for callers that walk it (nullptr before load or new empty).
  const PrefsNode* Root() const { return root_.get(); }
  const PrefsNode* CurrentSection() const { return current_; }

 private:
  PrefsError Record(PrefsError error);
  // Writes the file when the document has changes that belong on disk.
  PrefsError WriteBackIfModified();
  void StartEmpty();
  PrefsNode* FindSection(const char* path) const;
  PrefsError FindOrMakeSection(const char* path, PrefsNode*& section);

  std::unique_ptr<PrefsNode> root_;
  PrefsNode* current_ = nullptr;
  size_t next_child_ = 0;
  std::string path_;
  bool modified_ = false;
  bool from_memory_ = false;
  bool parse_failed_ = false;
  bool scrambled_ = false;
  PrefsError last_error_ = PrefsError::kOk;
};

}  // namespace vorlax
