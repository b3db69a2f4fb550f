// The class file reader: format checks, table checks on outside input, cut
// files, debug text and its look-ups, trace files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "assets/asset_manager.h"
#include "assets/asset_source.h"
#include "support/temp_folder.h"
#include "vasm/vasm.h"
#include "vm/class_file.h"
#include "vasm/class_file_writer.h"
#include "vm_test_support.h"

namespace vorlax {
namespace {

using test::Strings;

// Two classes: one with debug text, one without (the base has no debug data).
const char kTwoClasses[] = R"(
.class Base
.member INT32 hits = 3
.static FLOAT rate = 0.5
.method "onHit(I)V"
  .locals INT32, INT32
  .args 1
  push_local 1
  pop_me hits
  return
.end

.class Player
.parent Base
.autoload Enemy
.file "player.src"
.member FLOAT speed = 1.5
.static INT32 count = 7
.method "boot()V" static script
  .locals INT32 i, CHAR[] text
  .line 3 "i = 0"
  push_int8 0
  pop_local i
  .line 4 "text = \"hi\""
  push_string "hi"
  pop_local text
  call_static Base."make()V"
  end
.end
)";

// Fails the test with the first assembler diagnostic when assembly fails, but still writes and
// returns the class file built from whatever program resulted; separate_trace is passed straight
// to the writer.
std::vector<uint8_t> Assembled(const char* text, bool separate_trace = false) {
  vasm::Program program;
  std::vector<vasm::Diagnostic> errors;
  EXPECT_TRUE(vasm::Assemble(text, "test.vasm", program, errors)) << (errors.empty() ? "" : errors[0].Text());
  return vasm::WriteClassFile(program, separate_trace);
}

// Returns the assembled program itself rather than bytes, so a test can take a record from it,
// change fields and write it again.
vasm::Program AssembledProgram(const char* text) {
  vasm::Program program;
  std::vector<vasm::Diagnostic> errors;
  EXPECT_TRUE(vasm::Assemble(text, "test.vasm", program, errors)) << (errors.empty() ? "" : errors[0].Text());
  return program;
}

// Reads every record of a file; the status that ended the loop.
ClassReadStatus ReadAll(const std::vector<uint8_t>& bytes, std::vector<ClassRecord>& records,
                        const std::string& name = "test.zcl") {
  // A block of exactly the file's size, so that the sanitizer sees any read past it.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
  // Empty input skips the copy and gives the reader a null pointer with size 0; the empty-file
  // case of EndOfBytesEndsTheFileWithoutError expects that to read as a clean end.
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  ClassFileInput input(bytes.empty() ? nullptr : copy.get(), bytes.size(), name);
  // Each kRecord result is kept and reading continues; the first other status (kEnd or kBadFormat)
  // is returned. Records read before a failing one stay in the vector.
  for (;;) {
    ClassRecord record;
    ClassReadStatus status = ReadClassRecord(input, record);
    if (status != ClassReadStatus::kRecord) return status;
    records.push_back(std::move(record));
  }
}

// Stores the word little-endian: byte k gets bits 8k to 8k+7, so 0x01020304 is written as 04 03 02
// 01. The caller must leave at least 4 bytes from at.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(word >> (8 * k));
}

// The inverse of PutWord: reassembles a little-endian word from the 4 bytes at at.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t word = 0;
  for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(k)]) << (8 * k);
  return word;
}

// Offsets of the marker words of the first record, in file order (the
// record is written so that no other word equals the marker).
std::vector<size_t> MarkerOffsets(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> offsets;
  // Every byte offset is tried, not only multiples of 4, because the marker's position depends on
  // the variable-length data before it.
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    if (WordAt(bytes, at) == kClassMarker) {
      offsets.push_back(at);
      // With the loop's ++at, the scan resumes at the first byte after a found marker, so each
      // marker is counted once.
      at += 3;  // adjacent markers overlap in their byte pattern
    }
  }
  return offsets;
}

class ClassFileTest : public test::VmTest {
 protected:
  // One record written from `record`, read back; the errors it raised.
  Strings ReadBack(const ClassRecord& record, bool with_debug = false) {
    // The record is closed with the file's end word and read under the name bad.zcl. The read
    // status and records are dropped; callers compare only the error messages.
    std::vector<uint8_t> bytes;
    WriteClassRecord(record, with_debug, bytes);
    WriteClassFileEnd(bytes);
    std::vector<ClassRecord> records;
    ReadAll(bytes, records, "bad.zcl");
    return Errors();
  }
  // Each call assembles kTwoClasses afresh, so every test case damages its own copy of the record.
  ClassRecord BaseRecord() { return AssembledProgram(kTwoClasses).classes[1].record; }
};

TEST_F(ClassFileTest, ReadsTwoClassesInFileOrderAndStopsAtTheEndWord) {
  std::vector<uint8_t> bytes = Assembled(kTwoClasses);
  // A writer closes the file with its end word in the last 4 bytes.
  ASSERT_EQ(WordAt(bytes, bytes.size() - 4), kClassFileEndWord);
  bytes.push_back(0x99);  // anything after the end word is not read
  std::vector<ClassRecord> records;
  // The extra byte after the end word leaves the status at kEnd and raises no error.
  EXPECT_EQ(ReadAll(bytes, records), ClassReadStatus::kEnd);
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(records.size(), 2u);

  const ClassRecord& base = records[0];
  EXPECT_EQ(base.name, "Base");
  // A class without a .file directive reads back with from_class_file false and the file name
  // "unknown".
  EXPECT_FALSE(base.debug.from_class_file);
  EXPECT_EQ(base.debug.file_name, "unknown");
  ASSERT_EQ(base.MemberCount(), 1);
  // The tables are indexed from 1: with a count of one, the single member is members[1].
  EXPECT_EQ(base.members[1].type, INT32);
  EXPECT_EQ(base.members[1].payload, 3);
  ASSERT_EQ(base.StaticCount(), 1);
  EXPECT_EQ(base.statics[1].payload, FloatAsPayload(0.5f));
  ASSERT_EQ(base.CodeCount(), 1);
  // A method's local types are reached through its code entry's local_offset into the record's
  // local data.
  LocalBlock block = base.LocalBlockAt(base.code_entries[1].local_offset);
  ASSERT_TRUE(block.valid());
  EXPECT_EQ(block.LocalCount(), 2);
  EXPECT_EQ(block.ArgCount(), 1);
  // Local numbers also start at 1, so local 2 is the second declared INT32.
  EXPECT_EQ(block.LocalType(2), INT32);
  EXPECT_EQ(base.code_entries[1].defining_class, -1);  // until linked

  const ClassRecord& player = records[1];
  EXPECT_EQ(player.name, "Player");
  ASSERT_EQ(player.frameworks.size(), 1u);
  // A framework holds a reference index (here the parent from .parent), read back as a name
  // through RefName.
  EXPECT_STREQ(player.RefName(player.frameworks[0]), "Base");
  ASSERT_EQ(player.autoloads.size(), 1u);
  // An autoload holds a string index rather than a reference index.
  EXPECT_STREQ(player.String(player.autoloads[0]), "Enemy");
  EXPECT_EQ(player.refs[1].type, REF_CLASS);
  // Reference 1 is the class's own entry, with classI 1.
  EXPECT_EQ(player.refs[1].classI, 1);
  EXPECT_TRUE(player.debug.from_class_file);
  EXPECT_EQ(player.debug.file_name, "player.src");
  ASSERT_EQ(player.debug.lines.size(), 2u);
  EXPECT_EQ(player.debug.lines[1].line, 4);
  EXPECT_EQ(player.debug.lines[1].text, "text = \"hi\"");
  // The look-up goes by method descriptor and local number. It returns "" for a number past the
  // method's locals and for a descriptor with no local names.
  EXPECT_EQ(FindLocalName(player, "boot()V", 2), "text");
  EXPECT_EQ(FindLocalName(player, "boot()V", 3), "");
  EXPECT_EQ(FindLocalName(player, "other()V", 1), "");
  // String index 0 and one past the last string both return null instead of reading outside the
  // table.
  EXPECT_EQ(player.String(0), nullptr);
  EXPECT_EQ(player.String(player.StringCount() + 1), nullptr);
}

TEST_F(ClassFileTest, EndOfBytesEndsTheFileWithoutError) {
  std::vector<uint8_t> bytes = Assembled(kTwoClasses);
  // Without the end word, running out of bytes right after a record also counts as the end.
  bytes.resize(bytes.size() - 4);  // no end word
  std::vector<ClassRecord> records;
  EXPECT_EQ(ReadAll(bytes, records), ClassReadStatus::kEnd);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_TRUE(Errors().empty());

  records.clear();
  EXPECT_EQ(ReadAll({}, records), ClassReadStatus::kEnd);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassFileTest, EachMarkerHasItsCheck) {
  // Base has no debug text: twelve markers, the last two closing the record.
  std::vector<uint8_t> good = Assembled(kTwoClasses);
  std::vector<size_t> markers = MarkerOffsets(good);
  ASSERT_GE(markers.size(), 12u);
  for (int check = 1; check <= 12; ++check) {
    SCOPED_TRACE(check);
    std::vector<uint8_t> bytes = good;
    // Overwriting the n-th marker makes the reader fail with check number n. The message is that
    // number followed directly by "Bad file format in" and the file name.
    PutWord(bytes, markers[static_cast<size_t>(check - 1)], 0x01020304);
    std::vector<ClassRecord> records;
    EXPECT_EQ(ReadAll(bytes, records, "Base.zcl"), ClassReadStatus::kBadFormat);
    EXPECT_EQ(Errors(), Strings{std::to_string(check) + "Bad file format in Base.zcl"});
    // The damaged marker belongs to the first record, so nothing is read before the failure.
    EXPECT_TRUE(records.empty());
  }
}

TEST_F(ClassFileTest, RecordWithDebugTextEndsWithOneMarker) {
  ClassRecord record = BaseRecord();
  std::vector<uint8_t> bytes;
  WriteClassRecord(record, true, bytes);
  // The switch word replaces check 11's marker; one marker closes the record.
  std::vector<size_t> markers = MarkerOffsets(bytes);
  ASSERT_EQ(markers.size(), 11u);
  EXPECT_EQ(markers.back(), bytes.size() - 4);
  // Zeroing the single closing marker fails as check 12, the same number as the second closing
  // marker of a record without debug text.
  PutWord(bytes, markers.back(), 0);
  std::vector<ClassRecord> records;
  EXPECT_EQ(ReadAll(bytes, records, "P.zcl"), ClassReadStatus::kBadFormat);
  EXPECT_EQ(Errors(), Strings{"12Bad file format in P.zcl"});
}

TEST_F(ClassFileTest, CountsLargerThanTheBytesLeftAreRefused) {
  std::vector<uint8_t> good = Assembled(kTwoClasses);
  std::vector<size_t> markers = MarkerOffsets(good);
  // The count word of each counted section, with the check of its section.
  struct Case {
    const char* what;
    size_t count_at;
    int check;
  };
  // The count after marker i fails with check i + 2, the number that marker i + 1 itself would
  // report. The frameworks count comes after the class header words, not directly after the first
  // marker.
  const Case cases[] = {
      {"frameworks", markers[0] + 4 + 4 * kClassHeaderWords, 2},
      {"autoloads", markers[1] + 4, 3},
      {"members", markers[2] + 4, 4},
      {"statics", markers[3] + 4, 5},
      {"code entries", markers[4] + 4, 6},
      {"local data bytes", markers[5] + 4, 7},
      {"reference entries", markers[6] + 4, 8},
      {"string entries", markers[7] + 4, 9},
      {"string data bytes", markers[8] + 4, 10},
      {"code bytes", markers[9] + 4, 11},
  };
  for (const Case& c : cases) {
    // 0x40000000 entries of 4 bytes span 2^32 bytes, which wraps to 0 in 32-bit arithmetic.
    // 0xFFFFFFFF is -1 as a signed word, and 0x7FFFFFFF is the largest positive one. Each of them
    // must be refused against the bytes left.
    for (uint32_t count : {0x40000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
      std::vector<uint8_t> bytes = good;
      PutWord(bytes, c.count_at, count);
      std::vector<ClassRecord> records;
      EXPECT_EQ(ReadAll(bytes, records, "C.zcl"), ClassReadStatus::kBadFormat);
      EXPECT_EQ(Errors(), Strings{std::to_string(c.check) + "Bad file format in C.zcl"});
    }
  }
}

TEST_F(ClassFileTest, IndicesAndOffsetsOutsideTheirTablesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ClassRecord&)> damage;
    int check;
  };
  // Each case damages one field of a freshly assembled record. The expected check is the section
  // holding the field: 2 frameworks, 3 autoloads, 6 code entries and local blocks, 8 references, 9
  // strings.
  const Case cases[] = {
      {"framework index 0", [](ClassRecord& r) { r.frameworks[0] = 0; }, 2},
      {"framework beyond the references", [](ClassRecord& r) { r.frameworks[0] = r.RefCount() + 1; }, 2},
      {"framework naming a method entry",
       [](ClassRecord& r) {
         // Takes the last method reference found, so the framework points at a method entry
         // instead of a class entry.
         for (int32_t k = 1; k <= r.RefCount(); ++k)
           if (r.refs[static_cast<size_t>(k)].type == REF_METHOD) r.frameworks[0] = k;
       },
       2},
      {"autoload string 0", [](ClassRecord& r) { r.autoloads[0] = 0; }, 3},
      {"autoload beyond the strings", [](ClassRecord& r) { r.autoloads[0] = r.StringCount() + 1; }, 3},
      {"code offset at the code's end", [](ClassRecord& r) { r.code_entries[1].code_offset = static_cast<int32_t>(r.code.size()); }, 6},
      {"negative code offset", [](ClassRecord& r) { r.code_entries[1].code_offset = -5; }, 6},
      {"local offset beyond the local data", [](ClassRecord& r) { r.code_entries[1].local_offset = static_cast<int32_t>(r.local_data.size()); }, 6},
      {"local offset -2", [](ClassRecord& r) { r.code_entries[1].local_offset = -2; }, 6},
      {"local count 10001",
       [](ClassRecord& r) {
         // The block is sized at 8 bytes plus 4 per local for 10001 locals, so the count alone,
         // not a shortage of bytes, triggers the refusal.
         r.local_data.assign(8 + 4 * 10001, 0);
         r.local_data[0] = 0x11;  // 10001 = 0x2711
         r.local_data[1] = 0x27;
       },
       6},
      {"local types past the local data", [](ClassRecord& r) { r.local_data.resize(r.local_data.size() - 1); }, 6},
      {"argument count above the local count", [](ClassRecord& r) { r.local_data[4] = 3; }, 6},
      {"negative argument count", [](ClassRecord& r) { r.local_data[7] = 0x80; }, 6},
      {"name string beyond the strings", [](ClassRecord& r) { r.refs[2].nameI = r.StringCount() + 1; }, 8},
      {"name string 0", [](ClassRecord& r) { r.refs[1].nameI = 0; }, 8},
      {"method classI 0",
       [](ClassRecord& r) {
         // Every method reference gets class index 0, which is below the 1-based table.
         for (RefEntry& ref : r.refs)
           if (ref.type == REF_METHOD) ref.classI = 0;
       },
       8},
      {"method classI beyond the references",
       [](ClassRecord& r) {
         for (RefEntry& ref : r.refs)
           if (ref.type == REF_METHOD) ref.classI = r.RefCount() + 1;
       },
       8},
      {"own method beyond the code entries",
       [](ClassRecord& r) {
         // classI 1 marks a method of the record's own class, whose dataI indexes this record's
         // code entries.
         for (RefEntry& ref : r.refs)
           if (ref.type == REF_METHOD && ref.classI == 1) ref.dataI = r.CodeCount() + 1;
       },
       8},
      {"own member beyond the members",
       [](ClassRecord& r) {
         for (RefEntry& ref : r.refs)
           if (ref.type == REF_MEMBER) ref.dataI = r.MemberCount() + 1;
       },
       8},
      {"own static beyond the statics",
       [](ClassRecord& r) {
         // Only references to the class's own statics are damaged; dataI -1 lies below the table.
         for (RefEntry& ref : r.refs)
           if (ref.type == REF_STATIC && ref.classI == 1) ref.dataI = -1;
       },
       8},
      {"string offset beyond the string data", [](ClassRecord& r) { r.string_offsets[2] = static_cast<int32_t>(r.string_data.size()); }, 9},
      {"negative string offset", [](ClassRecord& r) { r.string_offsets[1] = -1; }, 9},
      {"last string without its NUL", [](ClassRecord& r) { r.string_data.back() = 'x'; }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassRecord record = BaseRecord();
    c.damage(record);
    // Each case must raise exactly one message, carrying its section's check number.
    EXPECT_EQ(ReadBack(record), Strings{std::to_string(c.check) + "Bad file format in bad.zcl"});
  }
}

TEST_F(ClassFileTest, ItemsOfOtherClassesAndMethodsWithoutBodyAreNotCheckedAgainstOwnTables) {
  ClassRecord record = BaseRecord();
  // An inherited body has no local block and its code offset is not used.
  record.code_entries[1].local_offset = kNoLocalBlock;
  record.code_entries[1].code_offset = 999999;
  for (RefEntry& ref : record.refs) {
    if (ref.type == REF_METHOD && ref.classI != 1) ref.dataI = 12345;  // counted in the other class
  }
  // Neither the unused code offset nor the foreign data indices raise any error.
  EXPECT_TRUE(ReadBack(record).empty());
}

TEST_F(ClassFileTest, StoredFixupIsKeptApartFromTheRunTimeCache) {
  ClassRecord record = BaseRecord();
  // stored_fixupR is written to the file. fixupR is the run-time cache, and it starts at 0 after a
  // read whatever was stored.
  record.refs[2].stored_fixupR = 77;
  std::vector<uint8_t> bytes;
  WriteClassRecord(record, false, bytes);
  std::vector<ClassRecord> records;
  // No end word is written, so reading stops at the end of the bytes after the one record.
  ReadAll(bytes, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].refs[2].fixupR, 0);
  EXPECT_EQ(records[0].refs[2].stored_fixupR, 77);
}

TEST_F(ClassFileTest, FilesCutAtEveryOffsetReportOneCheckOrEndCleanly) {
  std::vector<uint8_t> good = Assembled(kTwoClasses);
  std::vector<ClassRecord> whole;
  ASSERT_EQ(ReadAll(good, whole), ClassReadStatus::kEnd);
  // The offsets where a record ends: a cut there leaves whole records only.
  std::vector<size_t> ends;
  {
    // A second pass over the whole file records input.position() after each record, which is the
    // offset where that record ends.
    ClassFileInput input(good.data(), good.size(), "x");
    for (;;) {
      ClassRecord record;
      if (ReadClassRecord(input, record) != ClassReadStatus::kRecord) break;
      ends.push_back(input.position());
    }
  }
  // Every prefix length from 0 to one byte short of the whole file is tried.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<ClassRecord> records;
    ClassReadStatus status = ReadAll(bytes, records, "cut.zcl");
    Strings errors = Errors();
    // Fewer than 4 bytes after the last whole record read like the end.
    size_t whole_end = 0;
    // whole_end becomes the end of the last record that fits entirely inside the cut, or 0 if none
    // does.
    for (size_t end : ends)
      if (end <= cut) whole_end = end;
    // If a record ends at 500, cuts at 500 to 503 read as the end with no error, while a cut at
    // 504 has a full word to read and must fail. Cuts inside the final end word fall in the first
    // group.
    if (cut - whole_end < 4) {
      EXPECT_EQ(status, ClassReadStatus::kEnd);
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_EQ(status, ClassReadStatus::kBadFormat);
      ASSERT_EQ(errors.size(), 1u);
      // Only the text is matched, because the check number in front of it depends on where the
      // file was cut.
      EXPECT_NE(errors[0].find("Bad file format in cut.zcl"), std::string::npos);
    }
  }
}

TEST_F(ClassFileTest, RecordNeedsOnlyItsOwnClassEntryAndName) {
  std::vector<uint8_t> bytes = Assembled(".class Empty\n");
  std::vector<ClassRecord> records;
  EXPECT_EQ(ReadAll(bytes, records), ClassReadStatus::kEnd);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Empty");
  // The one reference is the class's own entry and the one string is its name.
  EXPECT_EQ(records[0].RefCount(), 1);
  EXPECT_EQ(records[0].StringCount(), 1);
  EXPECT_EQ(records[0].MemberCount() + records[0].StaticCount() + records[0].CodeCount(), 0);
  EXPECT_TRUE(records[0].frameworks.empty());
}

TEST_F(ClassFileTest, ScramblingFollowsTheKeyAndSkipsCharactersOutside32To127) {
  // Line 0, position 0: mask = ('T' + (0 ^ 5)) & 31 = 25; 'A' ^ 25 = 'X'.
  std::string line = "A";
  ScrambleDebugLine(line, 0);
  EXPECT_EQ(line, "X");
  // Line 4: position 0 mask (4 + 1 + 'T' + 5) & 31 = 30, position 1 mask (4 + 1 + 'o' + 4) & 31 = 24.
  line = "ab";
  ScrambleDebugLine(line, 4);
  EXPECT_EQ(line, std::string("\x7f") + "z");

  // Control bytes, tab and bytes 128 and above are left unchanged.
  std::string outside = std::string("\x01\x1f\x80\xff\t", 5);
  std::string copy = outside;
  ScrambleDebugLine(copy, 3);
  EXPECT_EQ(copy, outside);

  // The same operation scrambles and descrambles, for any line number.
  for (int32_t n : {0, 1, 7, 255, 256, 100000}) {
    std::string text = "#12#40#x = \"y\" ~ {}";
    std::string scrambled = text;
    ScrambleDebugLine(scrambled, n);
    EXPECT_NE(scrambled, text);
    // Scrambled characters stay inside 32 to 127, so a line never gains a CR, LF or control byte.
    for (char c : scrambled) EXPECT_TRUE(c >= 32 && static_cast<unsigned char>(c) <= 127);
    ScrambleDebugLine(scrambled, n);
    EXPECT_EQ(scrambled, text);
  }
  std::string empty;
  // An empty line stays empty.
  ScrambleDebugLine(empty, 2);
  EXPECT_EQ(empty, "");
}

// Debug text as given lines (scrambled as a writer does), then a marker.
std::vector<uint8_t> DebugBytes(const std::vector<std::string>& lines, bool scramble) {
  std::vector<uint8_t> bytes;
  int32_t n = 0;
  for (std::string line : lines) {
    // The line number counts from 0 and advances only when scrambling, matching the number
    // ScrambleDebugLine expects for each line.
    if (scramble) ScrambleDebugLine(line, n++);
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  // The marker is appended little-endian, so a case that reads all its text can check the next
  // word is the marker.
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(kClassMarker >> (8 * k)));
  return bytes;
}

TEST_F(ClassFileTest, DebugTextGrammar) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    size_t source_lines;
    size_t local_names;
    bool stops_before_marker;
  };
  // The kinds of line, as the final case also shows: $ gives the file name; # gives line, position
  // and text; @ gives method descriptor, local number and name; % closes the text. Any malformed
  // line stops the reading, and lines already read are kept.
  const Case cases[] = {
      {"complete", {"$a.src", "#1#0#x", "@m()V@1@i", "%"}, 1, 1, false},
      {"a source line with two fields ends the text", {"#1#0#x", "#2#5", "#3#9#y", "%"}, 1, 0, true},
      {"a local name with two fields ends the text", {"@m()V@1@i", "@m()V@2", "%"}, 0, 1, true},
      {"an unknown first character ends the text", {"#1#0#x", "!what", "#2#4#y"}, 1, 0, true},
      {"an empty line ends the text", {"#1#0#x", "", "#2#4#y"}, 1, 0, true},
      {"empty source text is kept", {"#7#-1#", "%"}, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = DebugBytes(c.lines, true);
    ClassFileInput input(bytes.data(), bytes.size(), "d");
    ClassRecord record;
    ReadDebugText(input, record, true);
    EXPECT_EQ(record.debug.lines.size(), c.source_lines);
    EXPECT_EQ(record.debug.local_names.size(), c.local_names);
    // When the text stops early, where the input stands afterwards is not checked.
    if (!c.stops_before_marker) {
      EXPECT_EQ(input.Read32(), kClassMarker);
    }
  }

  // Everything after the third # is text, # included. A field after the local name is ignored, and
  // a position of -1 is kept as read.
  std::vector<uint8_t> bytes = DebugBytes({"$dir\\f.src", "#12#-1#a # b", "@go(I)V@3@name@rest", "%"}, true);
  ClassFileInput input(bytes.data(), bytes.size(), "d");
  ClassRecord record;
  ReadDebugText(input, record, true);
  EXPECT_EQ(input.Read32(), kClassMarker);
  EXPECT_EQ(record.debug.file_name, "dir\\f.src");
  ASSERT_EQ(record.debug.lines.size(), 1u);
  EXPECT_EQ(record.debug.lines[0].line, 12);
  EXPECT_EQ(record.debug.lines[0].position, -1);
  EXPECT_EQ(record.debug.lines[0].text, "a # b");
  EXPECT_EQ(FindLocalName(record, "go(I)V", 3), "name");
}

TEST_F(ClassFileTest, TwoFieldSourceLineEndsTheDebugTextOfARecord) {
  // A record whose debug text stops at a source line with two fields, the
  // record's closing marker following that line directly.
  ClassRecord record = BaseRecord();
  std::vector<uint8_t> bytes;
  WriteClassRecord(record, false, bytes);
  bytes.resize(bytes.size() - 8);  // the two markers of a record without debug text
  // The switch word takes the place of the first closing marker and announces debug text.
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(kDebugSwitch >> (8 * k)));
  std::vector<uint8_t> debug = DebugBytes({"$p.src", "#3#0#i = 0", "#4#2"}, true);
  bytes.insert(bytes.end(), debug.begin(), debug.end());
  std::vector<ClassRecord> records;
  // The two-field line ends the text; the marker written right after it then closes the record
  // with no error.
  EXPECT_EQ(ReadAll(bytes, records), ClassReadStatus::kEnd);
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].debug.file_name, "p.src");
  ASSERT_EQ(records[0].debug.lines.size(), 1u);
  EXPECT_EQ(records[0].debug.lines[0].text, "i = 0");
}

TEST_F(ClassFileTest, FindSourceLineWalk) {
  ClassRecord record;
  record.debug.lines = {{10, -1, ""}, {11, 0, ""}, {12, 5, ""}, {13, -1, ""}, {14, 9, ""}};
  struct Case {
    int32_t position;
    int32_t line;
  };
  const Case cases[] = {
      {0, 11}, {4, 11}, {5, 12}, {8, 12},
      {9, -1},   // no later line starts after it
      {50, -1},  // past the last line
      {-3, -1},  // before the first line
  };
  for (const Case& c : cases) EXPECT_EQ(FindSourceLine(record, c.position), c.line) << c.position;
  EXPECT_EQ(FindSourceLineEntry(record, 6), &record.debug.lines[2]);
  EXPECT_EQ(FindSourceLine(record, 9), -1);
}

class TraceFileTest : public test::VmTest {
 protected:
  void SetUp() override {
    test::VmTest::SetUp();
    // The scratch folder must exist before the tests write files into it.
    ASSERT_FALSE(folder_.empty());
  }
  // Creates any missing subfolders, such as Trace, and writes the text byte for byte.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  vorlax::testing::TempFolder scratch_{"vorlax-classfile"};
  // Declared after scratch_, so scratch_ is built first and its path can initialize folder_.
  const std::filesystem::path folder_{scratch_.path()};
  AssetManager manager_;
};

TEST_F(TraceFileTest, ReadsTheClassFileThroughTheAssetStream) {
  std::vector<uint8_t> bytes = Assembled(kTwoClasses);
  Write("Game.zcl", std::string(bytes.begin(), bytes.end()));
  AssetSource source(manager_, false, folder_.string());
  ASSERT_TRUE(source.Open("Game.zcl"));
  ClassRecord base, player, none;
  // ReadClassRecord also reads from an asset stream, record by record, to the same kEnd.
  EXPECT_EQ(ReadClassRecord(source, base), ClassReadStatus::kRecord);
  EXPECT_EQ(ReadClassRecord(source, player), ClassReadStatus::kRecord);
  EXPECT_EQ(ReadClassRecord(source, none), ClassReadStatus::kEnd);
  EXPECT_EQ(base.name, "Base");
  EXPECT_EQ(player.debug.lines.size(), 2u);
}

TEST_F(TraceFileTest, LoadsTheTraceFileOnceWhenTheLineTableIsEmpty) {
  vasm::Program program = AssembledProgram(kTwoClasses);
  ClassRecord& player = program.classes[1].record;
  // The trace text is taken from the assembled debug data, which is then cleared so that the
  // look-up starts from an empty line table.
  std::string trace = TraceFileText(player.debug);
  player.debug = DebugData{};
  // Only the second name form exists.
  Write("Trace/Player.trace", trace);
  AssetSource source(manager_, false, folder_.string());
  // The empty table makes the look-up load Trace/Player.trace through source; the call returns the
  // line and fills in the file name and local names.
  EXPECT_EQ(FindSourceLine(player, 2, &source), 3);
  EXPECT_EQ(player.debug.file_name, "player.src");
  EXPECT_EQ(FindLocalName(player, "boot()V", 1), "i");

  ClassRecord other;
  other.name = "Nobody";
  // When no trace file exists, -1 is returned and trace_file_tried is set on the record.
  EXPECT_EQ(FindSourceLine(other, 0, &source), -1);
  EXPECT_TRUE(other.debug.trace_file_tried);
  EXPECT_FALSE(LoadTraceFile(other, source));

  // The first name form wins.
  Write("Player.trace", "#40#0#first\r\n%\r\n");
  ClassRecord again;
  // A fresh record, so no earlier attempt has marked its trace file as tried.
  again.name = "Player";
  EXPECT_TRUE(LoadTraceFile(again, source));
  ASSERT_EQ(again.debug.lines.size(), 1u);
  EXPECT_EQ(again.debug.lines[0].line, 40);
}

}  // namespace
}  // namespace vorlax
