#include "vm/class_file.h"

#include <vector>

#include "assets/asset_source.h"
#include "messages/messages.h"

namespace vorlax {
namespace {

// Bytes a section's count may claim must be left in the input; the count is
// refused before anything is allocated for it.
bool CountFits(const ClassFileInput& input, uint32_t count, size_t bytes_each) {
  return count <= input.Remaining() / bytes_each;
}

ClassReadStatus BadFormat(const ClassFileInput& input, int check) {
  FatalError("%dBad file format in %s", check, input.name().c_str());
  return ClassReadStatus::kBadFormat;
}

bool Marker(ClassFileInput& input) { return input.Read32() == kClassMarker; }

int32_t ReadInt(ClassFileInput& input) { return static_cast<int32_t>(input.Read32()); }

// A table of `count` words, 1-based (entry 0 unused).
bool ReadIndexTable(ClassFileInput& input, std::vector<int32_t>& table, bool one_based) {
  uint32_t count = input.Read32();
  if (input.AtEnd() || !CountFits(input, count, 4)) return false;
  table.assign(count + (one_based ? 1 : 0), 0);
  for (uint32_t k = 0; k < count; ++k) table[k + (one_based ? 1 : 0)] = ReadInt(input);
  return true;
}

bool ReadValues(ClassFileInput& input, std::vector<Value>& values) {
  uint32_t count = input.Read32();
  if (input.AtEnd() || !CountFits(input, count, 8)) return false;
  values.assign(count + 1, Value{});
  for (uint32_t k = 1; k <= count; ++k) {
    values[k].type = input.Read32();
    values[k].payload = ReadInt(input);
  }
  return true;
}

template <typename Byte>
bool ReadBytes(ClassFileInput& input, std::vector<Byte>& bytes) {
  uint32_t count = input.Read32();
  if (input.AtEnd() || !CountFits(input, count, 1)) return false;
  bytes.assign(count, Byte{});
  return count == 0 || input.ReadBlock(bytes.data(), count);
}

bool InRange(int32_t k, int32_t low, int32_t high) { return k >= low && k <= high; }

// The checks that need the whole record: every index and offset must lie
// inside its table. Returns the number of the check whose section holds the
// first fault, or 0.
int CheckRecordTables(const ClassRecord& record) {
  const int32_t refs = record.RefCount();
  const int32_t strings = record.StringCount();

  for (int32_t framework : record.frameworks) {
    if (!InRange(framework, 1, refs) || record.refs[static_cast<size_t>(framework)].type != REF_CLASS) return 2;
  }
  for (int32_t name : record.autoloads) {
    if (!InRange(name, 1, strings)) return 3;
  }
  for (int32_t k = 1; k <= record.CodeCount(); ++k) {
    const CodeEntry& entry = record.code_entries[static_cast<size_t>(k)];
    if (entry.local_offset == kNoLocalBlock) continue;  // bound to the parent's body when linking
    if (entry.code_offset < 0 || static_cast<size_t>(entry.code_offset) >= record.code.size()) return 6;
    if (!record.LocalBlockAt(entry.local_offset).valid()) return 6;
  }
  for (int32_t k = 1; k <= refs; ++k) {
    const RefEntry& ref = record.refs[static_cast<size_t>(k)];
    if (ref.type < REF_STRING || ref.type > REF_STATIC) continue;  // "Unknown": no field is used
    if (!InRange(ref.nameI, 1, strings)) return 8;
    if (ref.type == REF_STRING || ref.type == REF_CLASS) continue;
    if (!InRange(ref.classI, 1, refs)) return 8;
    if (ref.classI != 1) continue;  // dataI counts in the other class's tables
    if (ref.type == REF_METHOD && !InRange(ref.dataI, 0, record.CodeCount())) return 8;
    if (ref.type == REF_MEMBER && !InRange(ref.dataI, 0, record.MemberCount())) return 8;
    if (ref.type == REF_STATIC && !InRange(ref.dataI, 0, record.StaticCount())) return 8;
  }
  // Every string must end with a NUL inside the string data.
  size_t last_nul = record.string_data.size();
  for (size_t k = record.string_data.size(); k-- > 0;) {
    if (record.string_data[k] == '\0') {
      last_nul = k;
      break;
    }
  }
  for (int32_t k = 1; k <= strings; ++k) {
    int32_t offset = record.string_offsets[static_cast<size_t>(k)];
    if (offset < 0 || last_nul == record.string_data.size() || static_cast<size_t>(offset) > last_nul) return 9;
  }
  return 0;
}

// Reads a decimal number the way the debug text writes it: optional blanks
// and sign, then digits; anything after them is ignored.
int32_t ParseNumber(const std::string& text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
  int64_t value = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
    value = value * 10 + (text[k++] - '0');
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Splits the text after the first character at `separator` into `count`
// fields, the last taking the rest. False when a field is missing.
bool SplitFields(const std::string& line, char separator, size_t count, std::vector<std::string>& fields) {
  fields.clear();
  size_t start = 1;
  for (size_t k = 0; k + 1 < count; ++k) {
    size_t end = line.find(separator, start);
    if (end == std::string::npos) return false;
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  fields.push_back(line.substr(start));
  return true;
}

// Enters one descrambled debug line; false when it ends the debug text (the
// end line, or a line that is not understood).
bool EnterDebugLine(const std::string& line, DebugData& debug) {
  std::vector<std::string> fields;
  switch (line[0]) {
    case '#': {
      if (!SplitFields(line, '#', 3, fields)) return false;
      debug.lines.push_back(SourceLine{ParseNumber(fields[0]), ParseNumber(fields[1]), fields[2]});
      return true;
    }
    case '$':
      debug.file_name = line.substr(1);
      debug.has_file_name = true;
      return true;
    case '@': {
      if (!SplitFields(line, '@', 3, fields)) return false;
      std::string name = fields[2].substr(0, fields[2].find('@'));
      debug.local_names.push_back(LocalName{fields[0], ParseNumber(fields[1]), name});
      return true;
    }
    default:  // '%' is the end line; anything else ends the text early
      return false;
  }
}

// Moves the asset stream on by `count` bytes that were read through a
// ClassFileInput over its data.
void Advance(AssetSource& source, size_t count) {
  if (count == 0) return;
  std::vector<uint8_t> scratch(count);
  source.ReadBlock(scratch.data(), count);
}

ClassFileInput InputAt(AssetSource& source) {
  size_t size = source.size();
  size_t position = source.position();
  if (!source.data() || position >= size) return ClassFileInput(nullptr, 0, source.FileName());
  return ClassFileInput(source.data() + position, size - position, source.FileName());
}

}  // namespace

const char* RefTypeName(uint32_t type) {
  switch (type) {
    case REF_STRING: return "String";
    case REF_CLASS: return "Class";
    case REF_METHOD: return "Method";
    case REF_MEMBER: return "Member";
    case REF_STATIC: return "StaticVar";
    default: return "Unknown";
  }
}

const char* ClassRecord::String(int32_t k) const {
  if (k < 1 || k > StringCount()) return nullptr;
  size_t offset = static_cast<size_t>(string_offsets[static_cast<size_t>(k)]);
  if (offset >= string_data.size()) return nullptr;
  return string_data.data() + offset;
}

const char* ClassRecord::RefName(int32_t k) const {
  if (k < 1 || k > RefCount()) return nullptr;
  return String(refs[static_cast<size_t>(k)].nameI);
}

LocalBlock ClassRecord::LocalBlockAt(int32_t local_offset) const {
  if (local_offset < 0) return LocalBlock{};
  size_t start = static_cast<size_t>(local_offset) & ~static_cast<size_t>(3);
  size_t size = local_data.size();
  if (start > size || size - start < 8) return LocalBlock{};
  LocalBlock block{local_data.data() + start};
  int32_t n = block.LocalCount();
  int32_t arguments = block.ArgCount();
  if (n < 0 || n > kMaxLocalCount || arguments < 0 || arguments > n) return LocalBlock{};
  if ((size - start - 8) / 4 < static_cast<size_t>(n)) return LocalBlock{};
  return block;
}

ClassFileInput::ClassFileInput(const uint8_t* data, size_t size, std::string name)
    : data_(data), size_(data ? size : 0), name_(std::move(name)) {}

uint32_t ClassFileInput::Read32() {
  if (size_ - position_ < 4) {
    position_ = size_;
    at_end_ = true;
    return 0;
  }
  const uint8_t* p = data_ + position_;
  position_ += 4;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool ClassFileInput::ReadBlock(void* destination, size_t count) {
  if (size_ - position_ < count) {
    position_ = size_;
    at_end_ = true;
    return false;
  }
  if (count > 0) std::memcpy(destination, data_ + position_, count);
  position_ += count;
  return true;
}

bool ClassFileInput::ReadLine(std::string& line, size_t capacity) {
  if (!TakeTextLine(data_, size_, position_, line, capacity)) at_end_ = true;
  return !line.empty();
}

ClassReadStatus ReadClassRecord(ClassFileInput& input, ClassRecord& record) {
  // The end word, or nothing left, means there is no further record.
  uint32_t first = input.Read32();
  if (input.AtEnd() || first == kClassFileEndWord) return ClassReadStatus::kEnd;
  if (first != kClassMarker) return BadFormat(input, 1);

  for (uint32_t& word : record.header) word = input.Read32();
  if (!ReadIndexTable(input, record.frameworks, false) || !Marker(input)) return BadFormat(input, 2);
  if (!ReadIndexTable(input, record.autoloads, false) || !Marker(input)) return BadFormat(input, 3);
  if (!ReadValues(input, record.members) || !Marker(input)) return BadFormat(input, 4);
  if (!ReadValues(input, record.statics) || !Marker(input)) return BadFormat(input, 5);

  uint32_t code_count = input.Read32();
  if (input.AtEnd() || !CountFits(input, code_count, 8)) return BadFormat(input, 6);
  record.code_entries.assign(code_count + 1, CodeEntry{});
  for (uint32_t k = 1; k <= code_count; ++k) {
    CodeEntry& entry = record.code_entries[k];
    entry.code_offset = ReadInt(input);
    entry.local_offset = ReadInt(input);
    entry.method_id = static_cast<int32_t>(k);
  }
  if (!Marker(input)) return BadFormat(input, 6);

  if (!ReadBytes(input, record.local_data) || !Marker(input)) return BadFormat(input, 7);

  uint32_t ref_count = input.Read32();
  if (input.AtEnd() || !CountFits(input, ref_count, 28)) return BadFormat(input, 8);
  record.refs.assign(ref_count + 1, RefEntry{});
  for (uint32_t k = 1; k <= ref_count; ++k) {
    RefEntry& ref = record.refs[k];
    ref.type = input.Read32();
    ref.flags = input.Read32();
    ref.classI = ReadInt(input);
    ref.nameI = ReadInt(input);
    ref.stored_fixupR = ReadInt(input);
    ref.dataI = ReadInt(input);
    ref.reserved = ReadInt(input);
  }
  if (!Marker(input)) return BadFormat(input, 8);

  if (!ReadIndexTable(input, record.string_offsets, true) || !Marker(input)) return BadFormat(input, 9);
  if (!ReadBytes(input, record.string_data) || !Marker(input)) return BadFormat(input, 10);
  if (!ReadBytes(input, record.code)) return BadFormat(input, 11);

  uint32_t word = input.Read32();
  if (word == kDebugSwitch) {
    record.debug.from_class_file = true;
    ReadDebugText(input, record, true);
  } else if (word != kClassMarker) {
    return BadFormat(input, 11);
  }
  if (!Marker(input)) return BadFormat(input, 12);

  if (int check = CheckRecordTables(record)) return BadFormat(input, check);

  if (record.RefCount() >= 1 && record.refs[1].type == REF_CLASS) record.name = record.RefName(1);
  return ClassReadStatus::kRecord;
}

ClassReadStatus ReadClassRecord(AssetSource& source, ClassRecord& record) {
  ClassFileInput input = InputAt(source);
  ClassReadStatus status = ReadClassRecord(input, record);
  Advance(source, input.position());
  return status;
}

void ScrambleDebugLine(std::string& line, int32_t line_number) {
  const uint32_t n = static_cast<uint32_t>(line_number);
  for (size_t i = 0; i < line.size() && line[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 32 || c > 127) continue;
    uint32_t key = static_cast<unsigned char>(kDebugKey[i % kDebugKeyLength]);
    uint32_t mask = ((n + (n >> 2) + key + (static_cast<uint32_t>(i) ^ 5u)) & 0xFFu) & 0x1Fu;
    line[i] = static_cast<char>(c ^ mask);
  }
}

void ReadDebugText(ClassFileInput& input, ClassRecord& record, bool scrambled) {
  std::string line;
  for (int32_t counter = 0;; ++counter) {
    if (!input.ReadLine(line)) return;
    if (scrambled) ScrambleDebugLine(line, counter);
    if (!EnterDebugLine(line, record.debug)) return;
  }
}

void ReadDebugText(AssetSource& source, ClassRecord& record, bool scrambled) {
  ClassFileInput input = InputAt(source);
  ReadDebugText(input, record, scrambled);
  Advance(source, input.position());
}

bool LoadTraceFile(ClassRecord& record, AssetSource& source) {
  record.debug.trace_file_tried = true;
  if (!source.Open(record.name + ".trace") && !source.Open("Trace\\" + record.name + ".trace")) return false;
  ReadDebugText(source, record, false);
  source.ReleaseData();
  return true;
}

// Walks the table in file order, skipping lines without code: the last line
// starting at or before the position counts once a later line starts after
// it. A position past the last line's start has no line.
const SourceLine* FindSourceLineEntry(const ClassRecord& record, int32_t position) {
  const SourceLine* found = nullptr;
  for (const SourceLine& entry : record.debug.lines) {
    if (entry.position == -1) continue;
    if (entry.position > position) return found;
    found = &entry;
  }
  return nullptr;
}

int32_t FindSourceLine(ClassRecord& record, int32_t position, AssetSource* trace_source) {
  if (record.debug.lines.empty() && trace_source && !record.debug.trace_file_tried) {
    LoadTraceFile(record, *trace_source);
  }
  const SourceLine* entry = FindSourceLineEntry(record, position);
  return entry ? entry->line : -1;
}

std::string FindLocalName(const ClassRecord& record, const std::string& method, int32_t index) {
  for (const LocalName& local : record.debug.local_names) {
    if (local.index == index && local.method == method) return local.name;
  }
  return std::string();
}

}  // namespace vorlax
