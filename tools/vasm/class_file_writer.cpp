/*
 * Serializes assembled class records into the class file byte layout and renders their debug data
 * as text lines. Every word goes out little-endian through PutWord. WriteClassRecord writes the
 * header and each table in a fixed order, separated by kClassMarker words. DebugTextLines is the
 * one builder of debug line text: the record writer, TraceFileText and CheckDebugData all use it,
 * and CheckDebugData refuses data whose lines would not read back unchanged. WriteClassFileEnd
 * goes after the last record.
 */
#include "vasm/class_file_writer.h"

namespace vorlax {
namespace {

// Least significant byte first: 0x11223344 becomes 44 33 22 11.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}
void PutInt(std::vector<uint8_t>& out, int32_t word) { PutWord(out, static_cast<uint32_t>(word)); }

// A table that the record keeps 1-based: its count, then entries 1..count.
template <typename T, typename Put>
void PutTable(std::vector<uint8_t>& out, const std::vector<T>& table, Put put) {
  // Entry 0 is not written. A table of size 3 writes count 2, then entries 1 and 2, and an empty
  // vector writes count 0, as a one-entry vector does.
  uint32_t count = table.empty() ? 0 : static_cast<uint32_t>(table.size() - 1);
  PutWord(out, count);
  for (size_t k = 1; k < table.size(); ++k) put(table[k]);
}

template <typename Byte>
void PutBytes(std::vector<uint8_t>& out, const std::vector<Byte>& bytes) {
  // A 32-bit length, then each element converted to one byte.
  PutWord(out, static_cast<uint32_t>(bytes.size()));
  for (Byte b : bytes) out.push_back(static_cast<uint8_t>(b));
}

// The explicit length 3 keeps the NUL in the character set; a plain literal would end at it.
bool HasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

}  // namespace

std::vector<std::string> DebugTextLines(const DebugData& debug) {
  std::vector<std::string> lines;
  if (debug.has_file_name) lines.push_back("$" + debug.file_name);
  for (const SourceLine& line : debug.lines)
    lines.push_back("#" + std::to_string(line.line) + "#" + std::to_string(line.position) + "#" + line.text);
  for (const LocalName& local : debug.local_names)
    lines.push_back("@" + local.method + "@" + std::to_string(local.index) + "@" + local.name);
  lines.push_back("%");
  return lines;
}

std::string CheckDebugData(const DebugData& debug) {
  // A CR, LF or NUL would split or cut the line when it is read back.
  if (debug.has_file_name && HasLineBreak(debug.file_name)) return "the source file name holds a line end or NUL";
  for (const SourceLine& line : debug.lines) {
    if (HasLineBreak(line.text)) return "source line " + std::to_string(line.line) + " holds a line end or NUL";
  }
  for (const LocalName& local : debug.local_names) {
    // The method and the local name sit between @ separators, so an @ in either would move where
    // the fields split. The method must also be non-empty, while an empty local name passes.
    if (HasLineBreak(local.method) || local.method.find('@') != std::string::npos || local.method.empty())
      return "method name \"" + local.method + "\" cannot be written in a local-name line";
    if (HasLineBreak(local.name) || local.name.find('@') != std::string::npos)
      return "local name \"" + local.name + "\" cannot be written in a local-name line";
  }
  // Each line is built in full to measure it and must be shorter than kDebugLineCapacity. With a
  // capacity of 256, for example, at most 255 characters.
  for (const std::string& text : DebugTextLines(debug)) {
    if (text.size() >= kDebugLineCapacity)
      return "a debug line is longer than " + std::to_string(kDebugLineCapacity - 1) + " characters";
  }
  return std::string();
}

// Frameworks and autoloads use their full size as the count, unlike the tables written by
// PutTable, which skip entry 0. Each section is closed by kClassMarker.
void WriteClassRecord(const ClassRecord& record, bool with_debug_text, std::vector<uint8_t>& out) {
  PutWord(out, kClassMarker);
  for (uint32_t word : record.header) PutWord(out, word);
  PutWord(out, static_cast<uint32_t>(record.frameworks.size()));
  for (int32_t framework : record.frameworks) PutInt(out, framework);
  PutWord(out, kClassMarker);
  PutWord(out, static_cast<uint32_t>(record.autoloads.size()));
  for (int32_t name : record.autoloads) PutInt(out, name);
  PutWord(out, kClassMarker);
  auto put_value = [&out](const Value& value) {
    PutWord(out, value.type);
    PutInt(out, value.payload);
  };
  PutTable(out, record.members, put_value);
  PutWord(out, kClassMarker);
  PutTable(out, record.statics, put_value);
  PutWord(out, kClassMarker);
  PutTable(out, record.code_entries, [&out](const CodeEntry& entry) {
    PutInt(out, entry.code_offset);
    PutInt(out, entry.local_offset);
  });
  PutWord(out, kClassMarker);
  PutBytes(out, record.local_data);
  PutWord(out, kClassMarker);
  PutTable(out, record.refs, [&out](const RefEntry& ref) {
    PutWord(out, ref.type);
    PutWord(out, ref.flags);
    PutInt(out, ref.classI);
    PutInt(out, ref.nameI);
    PutInt(out, ref.stored_fixupR);
    PutInt(out, ref.dataI);
    PutInt(out, ref.reserved);
  });
  PutWord(out, kClassMarker);
  PutTable(out, record.string_offsets, [&out](int32_t offset) { PutInt(out, offset); });
  PutWord(out, kClassMarker);
  PutBytes(out, record.string_data);
  PutWord(out, kClassMarker);
  // Only the first CodeLength() bytes of code are written. They are copied into a byte vector so
  // that PutBytes adds the length prefix.
  PutBytes(out, std::vector<uint8_t>(record.code.begin(), record.code.begin() + static_cast<std::ptrdiff_t>(record.CodeLength())));
  if (with_debug_text) {
    PutWord(out, kDebugSwitch);
    // The counter starts at 0 and goes up by one per line, so line k of DebugTextLines is
    // scrambled with k.
    int32_t counter = 0;
    for (std::string line : DebugTextLines(record.debug)) {
      ScrambleDebugLine(line, counter++);
      // CR LF is appended after scrambling, so the line ends are written as plain bytes.
      out.insert(out.end(), line.begin(), line.end());
      out.push_back('\r');
      out.push_back('\n');
    }
  } else {
    // Without debug text, this marker stands where the switch and the lines would be; the marker
    // after the branch is written in both cases.
    PutWord(out, kClassMarker);
  }
  // Closes the record.
  PutWord(out, kClassMarker);
}

void WriteClassFileEnd(std::vector<uint8_t>& out) { PutWord(out, kClassFileEndWord); }

// The same lines as the record's debug text, not scrambled, each ended by CR LF.
std::string TraceFileText(const DebugData& debug) {
  std::string text;
  for (const std::string& line : DebugTextLines(debug)) text += line + "\r\n";
  return text;
}

}  // namespace vorlax
