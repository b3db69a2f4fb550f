/*
 * Keeps an INI document as a tree of PrefsNode sections, with a current section and a cursor into
 * its children for line-by-line iteration, and writes the tree back through ReplaceFile when it
 * has changes. Loading parses bytes into a fresh root. Get and Set resolve section paths from the
 * current section or the root, and when scrambling is on they encode key names and values before
 * touching the tree. Edits that would not read back as written are refused before any node
 * changes. Every public call stores its result in last_error_ through Record.
 */
#include "prefs/prefs_document.h"

#include <vector>

#include "text/format.h"
#include "prefs/ini_file.h"
#include "prefs/ini_text.h"
#include "prefs/prefs_parser.h"
#include "prefs/prefs_writer.h"
#include "prefs/scrambled_value.h"

namespace vorlax {

namespace {

bool IsPathSeparator(char c) { return c == ':' || c == '/' || c == '\\'; }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

struct SectionPath {
  bool from_root = false;
  std::vector<std::string_view> names;
};

// For "/A//B", from_root is true and the names are A and B; an empty or null path gives no names,
// which resolves to the starting section itself.
SectionPath SplitSectionPath(const char* path) {
  SectionPath result;
  std::string_view text = path ? path : "";
  result.from_root = !text.empty() && IsPathSeparator(text[0]);
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsPathSeparator(text[i])) {
      // An empty component names nothing: a section without a name could
      // not be read back.
      if (i > start) result.names.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return result;
}

// A key line must read back as the same key: no line breaks, no "=" in the
// name, and nothing that makes the line a comment or a closing line.
bool IsStorableKey(std::string_view name, std::string_view value) {
  if (HasLineBreak(name) || HasLineBreak(value)) return false;
  std::string line(name);
  line += '=';
  line += value;
  // The key is written as name=value and parsed back with the reader's own classifier; the pair is
  // storable only when it parses as a key with the same trimmed name and value.
  PrefsLine parsed = ClassifyPrefsLine(line);
  return parsed.kind == PrefsLineKind::kKey && parsed.name == TrimBlanks(name) &&
         parsed.value == TrimBlanks(value);
}

// A section name must read back in both header forms the writer may use.
bool IsStorableSectionName(std::string_view name) {
  if (name.empty() || HasLineBreak(name)) return false;
  // Flat sections are written as "[Name]" and nested ones as "[Name" followed by their lines, and
  // a section's form can change as subsections come and go, so the name must survive both.
  std::string flat = "[" + std::string(name) + "]";
  std::string nested = "[" + std::string(name);
  PrefsLine flat_line = ClassifyPrefsLine(flat);
  PrefsLine nested_line = ClassifyPrefsLine(nested);
  return flat_line.kind == PrefsLineKind::kFlatHeader && flat_line.name == name &&
         nested_line.kind == PrefsLineKind::kNestedHeader && nested_line.name == name;
}

}  // namespace

PrefsDocument::~PrefsDocument() { Close(); }

PrefsError PrefsDocument::Record(PrefsError error) {
  last_error_ = error;
  return error;
}

PrefsError PrefsDocument::WriteBackIfModified() {
  // Documents from memory, documents without changes and documents whose parse failed stay off
  // disk; the text gets CR LF line ends just before ReplaceFile.
  if (!root_ || !modified_ || from_memory_ || parse_failed_) return PrefsError::kOk;
  if (!ReplaceFile(path_, ToCrLf(WritePrefsText(*root_)))) return PrefsError::kCannotWrite;
  modified_ = false;
  return PrefsError::kOk;
}

void PrefsDocument::StartEmpty() {
  root_ = MakeRootNode();
  current_ = root_.get();
  next_child_ = 0;
}

PrefsError PrefsDocument::LoadFile(const std::string& path) {
  // The old content is flushed first because StartEmpty discards it; the write-back's own error is
  // not recorded, so the recorded result is the load's.
  WriteBackIfModified();
  StartEmpty();
  path_ = path;
  modified_ = false;
  from_memory_ = false;
  parse_failed_ = false;
  scrambled_ = false;
  std::optional<std::string> bytes = ReadWholeFile(path);
  // path_ is already set, so a later Save creates the file at this path.
  if (!bytes) return Record(PrefsError::kCannotOpen);
  PrefsError error = ParsePrefsText(*bytes, *root_);
  // After a parse error the partly filled tree stays readable, but parse_failed_ blocks every
  // write-back.
  parse_failed_ = error != PrefsError::kOk;
  return Record(error);
}

PrefsError PrefsDocument::LoadMemory(std::string_view bytes) {
  WriteBackIfModified();
  StartEmpty();
  path_ = kMemoryPath;
  modified_ = false;
  from_memory_ = true;
  parse_failed_ = false;
  scrambled_ = false;
  PrefsError error = ParsePrefsText(bytes, *root_);
  parse_failed_ = error != PrefsError::kOk;
  return Record(error);
}

PrefsError PrefsDocument::NewEmpty() {
  StartEmpty();
  return Record(PrefsError::kOk);
}

PrefsError PrefsDocument::Close() {
  PrefsError error = WriteBackIfModified();
  root_.reset();
  current_ = nullptr;
  next_child_ = 0;
  path_.clear();
  modified_ = false;
  from_memory_ = false;
  parse_failed_ = false;
  scrambled_ = false;
  return Record(error);
}

PrefsError PrefsDocument::Save() {
  // Having nothing to write counts as success; only a modified document that failed to parse
  // reports kCannotWrite.
  if (!root_ || !modified_ || from_memory_) return Record(PrefsError::kOk);
  if (parse_failed_) return Record(PrefsError::kCannotWrite);
  return Record(WriteBackIfModified());
}

PrefsNode* PrefsDocument::FindSection(const char* path) const {
  if (!root_) return nullptr;
  SectionPath parts = SplitSectionPath(path);
  // Each name is matched, ignoring case, among one level's sections only, so keys and deleted
  // sections along the way do not count.
  PrefsNode* section = parts.from_root ? root_.get() : current_;
  for (std::string_view name : parts.names) {
    section = section->FindSection(name);
    if (!section) return nullptr;
  }
  return section;
}

PrefsError PrefsDocument::FindOrMakeSection(const char* path, PrefsNode*& section) {
  section = nullptr;
  if (!root_) return PrefsError::kNoSection;
  SectionPath parts = SplitSectionPath(path);
  PrefsNode* node = parts.from_root ? root_.get() : current_;
  size_t found = 0;
  for (; found < parts.names.size(); ++found) {
    PrefsNode* child = node->FindSection(parts.names[found]);
    if (!child) break;
    node = child;
  }
  // Check every missing name before creating any, so a refused path leaves
  // the document as it was.
  size_t missing = parts.names.size() - found;
  for (size_t i = found; i < parts.names.size(); ++i) {
    if (!IsStorableSectionName(parts.names[i])) return PrefsError::kUnstorableText;
  }
  // Depth is counted from the root: with node at depth 99, two missing names would reach 101, and
  // the whole path is refused.
  if (missing > 0 && node->Depth() + static_cast<int>(missing) > kMaxSectionDepth) {
    return PrefsError::kPathMissing;
  }
  for (size_t i = found; i < parts.names.size(); ++i) {
    // Top-level sections take the classic "[Name]" form.
    node = node->AddChild(MakeSectionNode(parts.names[i], node == root_.get()));
  }
  section = node;
  return PrefsError::kOk;
}

PrefsError PrefsDocument::SelectSection(const char* path) {
  PrefsNode* section = FindSection(path);
  if (!section) return Record(PrefsError::kNoSection);
  current_ = section;
  next_child_ = 0;
  return Record(PrefsError::kOk);
}

PrefsError PrefsDocument::MakeSection(const char* path) {
  PrefsNode* section = nullptr;
  return Record(FindOrMakeSection(path, section));
}

PrefsError PrefsDocument::DeleteSection(const char* path) {
  PrefsNode* section = FindSection(path);
  if (!section || section == root_.get()) return Record(PrefsError::kNoSection);
  // Decided before the children go, while current_ is still valid.
  bool current_goes = current_->IsWithin(section);
  section->ClearChildren();
  // The node stays in its parent's list, so the indices of an iteration over the parent do not
  // shift; FindSection skips it and it is never written.
  section->kind = PrefsNodeKind::kDeletedSection;
  modified_ = true;
  if (current_goes) {
    current_ = root_.get();
    next_child_ = 0;
  }
  return Record(PrefsError::kOk);
}

std::optional<std::string> PrefsDocument::Get(const char* section, const char* key, const char* default_value) {
  std::optional<std::string> fallback;
  if (default_value) fallback = default_value;
  if (!root_) {
    Record(PrefsError::kNoSection);
    return fallback;
  }
  // The encoded key lives in a local string for the whole call, because key is pointed at its
  // characters.
  std::string scrambled_key = scrambled_ && key ? ScrambleKeyName(key) : std::string();
  if (scrambled_ && key) key = scrambled_key.c_str();
  // A null key finds nothing and gives the default with kNoKey.
  PrefsNode* found_section = key ? FindSection(section) : nullptr;
  PrefsNode* found_key = found_section ? found_section->FindKey(key) : nullptr;
  if (!found_key) {
    Record(PrefsError::kNoKey);
    return fallback;
  }
  if (!scrambled_) {
    Record(PrefsError::kOk);
    return found_key->value;
  }
  std::optional<std::string> value = UnscrambleValue(found_key->value);
  if (!value) {
    // Edited by hand or damaged: the line stays as it is.
    Record(PrefsError::kBadChecksum);
    return fallback;
  }
  Record(PrefsError::kOk);
  return value;
}

int32_t PrefsDocument::GetInteger(const char* section, const char* key, int32_t default_value) {
  std::optional<std::string> text = Get(section, key, nullptr);
  // A key that exists but holds no digits reads as 0, not as the default; only a missing key gives
  // the default.
  return text ? ReadDecimal(*text) : default_value;
}

PrefsError PrefsDocument::Set(const char* section, const char* key, const char* value) {
  if (!root_) return Record(PrefsError::kNoSection);
  if (!key) return Record(PrefsError::kNoKey);
  // Scrambled entries are stored under the encoded name, and deleting one
  // looks for that name too, so that a removed value leaves the file.
  std::string scrambled_key;
  std::string scrambled_value;
  if (scrambled_) {
    scrambled_key = ScrambleKeyName(key);
    key = scrambled_key.c_str();
    if (value) {
      scrambled_value = ScrambleValue(value);
      value = scrambled_value.c_str();
    }
  }
  if (!value) {
    // Deleting creates nothing: a missing section simply has no such key.
    PrefsNode* found_section = FindSection(section);
    if (!found_section) return Record(PrefsError::kNoKey);
    auto& children = found_section->children;
    for (size_t i = 0; i < children.size(); ++i) {
      // Only the first matching key goes, even when several keys share the name.
      if (children[i]->kind != PrefsNodeKind::kKey || !EqualsIgnoringCase(children[i]->name, key)) continue;
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
      // Keep an iteration over this section on the line it was about to give.
      if (found_section == current_ && i < next_child_) --next_child_;
      modified_ = true;
      return Record(PrefsError::kOk);
    }
    return Record(PrefsError::kNoKey);
  }
  // Checked before the section path is made, so a refused value creates no sections.
  if (!IsStorableKey(key, value)) return Record(PrefsError::kUnstorableText);
  PrefsNode* target = nullptr;
  PrefsError error = FindOrMakeSection(section, target);
  if (error != PrefsError::kOk) return Record(error);
  // Only the first key of that name is updated; later duplicates stay as they were.
  if (PrefsNode* existing = target->FindKey(key)) {
    existing->value = value;
  } else {
    target->AddChild(MakeKeyNode(key, value));
  }
  modified_ = true;
  return Record(PrefsError::kOk);
}

PrefsError PrefsDocument::SetInteger(const char* section, const char* key, int32_t number) {
  std::string text = FormatText("%d", static_cast<int>(number));
  return Set(section, key, text.c_str());
}

PrefsError PrefsDocument::AddRawLine(const char* section, const char* text) {
  PrefsNode* target = nullptr;
  PrefsError error = FindOrMakeSection(section, target);
  if (error != PrefsError::kOk) return Record(error);
  // A null text adds an empty line.
  target->AddChild(MakeRawLineNode(text ? text : ""));
  return Record(PrefsError::kOk);
}

std::optional<std::string> PrefsDocument::NextLine() {
  if (!current_) {
    Record(PrefsError::kNoSection);
    return std::nullopt;
  }
  // Every section change resets next_child_ to 0, so a new SelectSection restarts the iteration.
  if (next_child_ >= current_->children.size()) {
    Record(PrefsError::kEndOfSection);
    return std::nullopt;
  }
  const PrefsNode& child = *current_->children[next_child_++];
  Record(PrefsError::kOk);
  switch (child.kind) {
    case PrefsNodeKind::kKey:
      return child.name + "=" + child.value;
    case PrefsNodeKind::kRawLine:
      return child.text;
    case PrefsNodeKind::kSection:
    case PrefsNodeKind::kRoot:
      return "[" + child.name;
    case PrefsNodeKind::kDeletedSection:
      break;
  }
  // A deleted section gives an empty string with kOk, so the iteration goes on past it.
  return std::string();
}

std::string PrefsDocument::ToText() {
  if (!root_) {
    Record(PrefsError::kNoSection);
    return std::string();
  }
  Record(PrefsError::kOk);
  // WritePrefsText gives line feeds only; the CR LF conversion happens only in
  // WriteBackIfModified.
  return WritePrefsText(*root_);
}

}  // namespace vorlax
