// Class files (".zcl"): the in-memory class record and the reader that fills
// it from the asset stream, with the debug text (scrambled in the class file
// or plain in a separate ".trace" file) and its look-ups.
//
// A class file is outside input: the reader checks every offset, index and
// count against the tables and bytes it has before it stores or allocates
// anything, so that the interpreter can trust a record it was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vm/value.h"

namespace vorlax {

class AssetSource;

// Words of the file layout.
inline constexpr uint32_t kClassMarker = 0xABCDABCD;
inline constexpr uint32_t kClassFileEndWord = 0x42494E44;
inline constexpr uint32_t kDebugSwitch = 0x12345678;
inline constexpr int kClassHeaderWords = 5;
// A local block describes at most this many locals.
inline constexpr int32_t kMaxLocalCount = 10000;
// The key of the debug line scrambling (its length is part of the mask).
inline constexpr char kDebugKey[] = "TobbleTrace";
inline constexpr int kDebugKeyLength = 11;
// Debug and trace lines longer than this are cut (1023 characters).
inline constexpr size_t kDebugLineCapacity = 1024;

// Reference entry types.
inline constexpr uint32_t REF_STRING = 1;
inline constexpr uint32_t REF_CLASS = 2;
inline constexpr uint32_t REF_METHOD = 3;
inline constexpr uint32_t REF_MEMBER = 4;
inline constexpr uint32_t REF_STATIC = 5;

// Method entry flags.
inline constexpr uint32_t METHOD_PRIVATE = 1;
inline constexpr uint32_t METHOD_STATIC = 2;
inline constexpr uint32_t METHOD_FRAMEWORK = 4;
inline constexpr uint32_t METHOD_SCRIPT = 8;
// Member and StaticVar entry flag: static storage.
inline constexpr uint32_t VAR_STATIC = 2;

// A code entry's local data offset for a method declared without a body.
inline constexpr int32_t kNoLocalBlock = -1;

// "String", "Class", "Method", "Member", "StaticVar", or "Unknown".
const char* RefTypeName(uint32_t type);

// One entry of the reference table: 7 words in the file plus run-time caches.
struct RefEntry {
  uint32_t type = 0;
  uint32_t flags = 0;
  int32_t classI = 0;
  int32_t nameI = 0;
  // Run-time cache: Method and Member entries keep the index of the resolved
  // entry in the target class here. Always 0 after reading, whatever the
  // file held (see stored_fixupR).
  int32_t fixupR = 0;
  int32_t dataI = 0;
  int32_t reserved = 0;
  // The fixupR word exactly as the file held it (kept for tools that
  // rewrite the file; the engine never uses it).
  int32_t stored_fixupR = 0;
  // Run-time cache of a Class entry: the resolved class handle, 0 until then.
  int32_t resolved_class = 0;
};

// Bytes appended after a linked class's code (longer than any instruction).
inline constexpr size_t kCodePadding = 8;
inline constexpr uint8_t kCodePaddingByte = 0xFF;

// A method's local block inside the class's local data: n, the argument
// count, then the ValueType of locals 1..n. The reader has checked that the
// whole block lies inside the local data, 0 <= n <= 10000 and
// 0 <= argument count <= n.
struct LocalBlock {
  const uint8_t* words = nullptr;

  bool valid() const { return words != nullptr; }
  int32_t Word(size_t k) const {
    int32_t w;
    std::memcpy(&w, words + 4 * k, 4);
    return w;
  }
  int32_t LocalCount() const { return Word(0); }
  int32_t ArgCount() const { return Word(1); }
  // Local k, 1..LocalCount().
  ValueType LocalType(int32_t k) const { return static_cast<ValueType>(Word(1 + static_cast<size_t>(k))); }
};

// One code entry (method body), 1-based in ClassRecord::code_entries.
struct CodeEntry {
  // As read from the file.
  int32_t code_offset = 0;
  int32_t local_offset = kNoLocalBlock;

  // Filled by linking: the local block, the code block the offsets count
  // from (with its size) and the class whose code this is (-1 until linked).
  // A method declared without a body takes all of these from the parent's
  // entry. Records never move once registered, so the pointers stay valid.
  LocalBlock locals;
  const uint8_t* code_base = nullptr;
  size_t code_size = 0;
  int32_t start_offset = 0;
  int32_t defining_class = -1;
  // The entry's own number (in the defining class).
  int32_t method_id = 0;
};

// Debug data: source lines, the file name and local names.
struct SourceLine {
  int32_t line = 0;
  // Code offset of the line's first instruction; -1 when it has no code.
  int32_t position = -1;
  std::string text;
};

struct LocalName {
  std::string method;  // name with descriptor, "boot()V"
  int32_t index = 0;
  std::string name;
};

struct DebugData {
  std::string file_name = "unknown";
  // True once a file-name line named the file ("unknown" otherwise).
  bool has_file_name = false;
  std::vector<SourceLine> lines;
  std::vector<LocalName> local_names;
  // True when the class file itself carried debug text (the switch word).
  bool from_class_file = false;
  // Set once a trace file was looked for, so that a class without one is not
  // searched again at every source-line look-up.
  bool trace_file_tried = false;
};

// One class as read from a class file. The tables that the file numbers from
// 1 keep an unused entry 0, so that file indices index them directly:
// members[1..M], statics[0..S] (slot 0 exists and is addressable),
// code_entries[1..C], refs[1..R], string_offsets[1..T].
struct ClassRecord {
  // Class entry 1's name (empty when entry 1 is missing or not a Class).
  std::string name;
  // Set by the class table.
  int32_t handle = 0;
  int32_t parent = 0;
  bool linked = false;

  uint32_t header[kClassHeaderWords] = {};
  // Indices of Class entries; the first names the parent. 0-based list.
  std::vector<int32_t> frameworks;
  // String indices of classes to load after linking. 0-based list.
  std::vector<int32_t> autoloads;
  std::vector<Value> members;
  std::vector<Value> statics;
  std::vector<CodeEntry> code_entries;
  std::vector<RefEntry> refs;
  std::vector<int32_t> string_offsets;
  std::vector<char> string_data;
  // Writable: some instructions rewrite themselves at first execution.
  // Linking appends kCodePadding bytes of 0xFF (an illegal opcode) after
  // the code, so that an operand fetched at the very end of the block never
  // reads outside it and running off the end stops at an illegal opcode.
  std::vector<uint8_t> code;
  bool code_padded = false;
  std::vector<uint8_t> local_data;

  DebugData debug;

  // The code block's own length, without the padding.
  size_t CodeLength() const { return code_padded ? code.size() - kCodePadding : code.size(); }
  void PadCode() {
    if (code_padded) return;
    code.insert(code.end(), kCodePadding, kCodePaddingByte);
    code_padded = true;
  }

  int32_t MemberCount() const { return CountOf(members); }
  int32_t StaticCount() const { return CountOf(statics); }
  int32_t CodeCount() const { return CountOf(code_entries); }
  int32_t RefCount() const { return CountOf(refs); }
  int32_t StringCount() const { return CountOf(string_offsets); }

  // String k (1..T); nullptr outside that range. The reader has checked
  // that every string ends inside the string data.
  const char* String(int32_t k) const;
  // The name text of reference entry k, or nullptr.
  const char* RefName(int32_t k) const;
  // The local block at a local data offset (rounded down to a multiple of 4);
  // invalid for kNoLocalBlock or an offset the reader would have refused.
  LocalBlock LocalBlockAt(int32_t local_offset) const;

 private:
  template <typename T>
  static int32_t CountOf(const std::vector<T>& table) {
    return table.empty() ? 0 : static_cast<int32_t>(table.size() - 1);
  }
};

// A bounded little-endian reader over the bytes of a class file, named for
// messages. Reads past the end give 0 and set the end flag, as the asset
// stream's do; nothing is ever read outside the bytes.
class ClassFileInput {
 public:
  ClassFileInput(const uint8_t* data, size_t size, std::string name);

  uint32_t Read32();
  // Copies count bytes when that many are left; otherwise copies none,
  // sets the end flag and returns false.
  bool ReadBlock(void* destination, size_t count);
  // A line ending at CR, LF, CR LF or the end, cut to capacity - 1
  // characters; false when nothing was kept (an empty line reads like the end).
  bool ReadLine(std::string& line, size_t capacity = kDebugLineCapacity);

  size_t Remaining() const { return size_ - position_; }
  size_t position() const { return position_; }
  bool AtEnd() const { return at_end_; }
  const std::string& name() const { return name_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool at_end_ = false;
  std::string name_;
};

enum class ClassReadStatus {
  kRecord,     // one record read and checked
  kEnd,        // no further record: the end word, or the end of the bytes
  kBadFormat,  // a check failed; reported through FatalError; stop reading
};

// Reads one class record into `record` (which should be fresh). Anything
// but kRecord means the file has no further record; after kBadFormat the
// record is incomplete and must be discarded.
ClassReadStatus ReadClassRecord(ClassFileInput& input, ClassRecord& record);
// The same through the asset stream, from its current position; the stream
// is left after the record.
ClassReadStatus ReadClassRecord(AssetSource& source, ClassRecord& record);

// Reads debug lines into record.debug until the end line, the end of the
// input, or a line it does not understand. `scrambled` for the class file's
// own debug text; trace files are plain.
void ReadDebugText(ClassFileInput& input, ClassRecord& record, bool scrambled);
void ReadDebugText(AssetSource& source, ClassRecord& record, bool scrambled);

// Scrambles or descrambles (the same operation) debug line number
// `line_number` (0 for the record's first debug line) in place.
void ScrambleDebugLine(std::string& line, int32_t line_number);

// Opens "<name>.trace", then "Trace\<name>.trace", through the asset
// stream and reads its lines. True when one opened. Marks the record as
// searched either way.
bool LoadTraceFile(ClassRecord& record, AssetSource& source);

// The source line number of a code position, or -1 (see the .cpp for the
// walk). With a source, a record whose line table is empty looks for its
// trace file first (once).
int32_t FindSourceLine(ClassRecord& record, int32_t position, AssetSource* trace_source = nullptr);
// The table entry behind FindSourceLine, or nullptr.
const SourceLine* FindSourceLineEntry(const ClassRecord& record, int32_t position);

// The name of local `index` of a method (name with descriptor), or "".
std::string FindLocalName(const ClassRecord& record, const std::string& method, int32_t index);

}  // namespace vorlax
