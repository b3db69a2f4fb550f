/*
 * Tests FileStream reads on memory blocks and disk files alike through a parameterised fixture. It
 * then covers how the two differ: seeking from the end, ReadAt working only on disk, and memory
 * streams refusing writes and never reading outside their block. Disk-only tests cover text
 * writing with CR LF line ends and the 1023-character cut, and bit writes mixed with reads in
 * read-write mode. They also cover the open modes, truncation, the search through a semicolon list
 * of folders, and path variables.
 */
#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/scoped_state.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::TempFolder;

// Every reading test runs on a memory stream and on a disk file holding the
// same bytes.
enum class Kind { kMemory, kDisk };

class StreamReadTest : public ::testing::TestWithParam<Kind> {
 protected:
  // bytes_ holds the bytes for the life of the fixture, so the pointer handed to OpenMemory stays
  // valid however the stream uses it.
  void Open(const std::string& bytes) {
    bytes_ = bytes;
    if (GetParam() == Kind::kMemory) {
      ASSERT_TRUE(stream_.OpenMemory(reinterpret_cast<const uint8_t*>(bytes_.data()),
                                     static_cast<int64_t>(bytes_.size()), kModeRead));
    } else {
      std::string path = folder_.Write("data.bin", bytes);
      ASSERT_TRUE(stream_.Open(nullptr, path.c_str(), kModeRead));
    }
  }

  // Stops after 101 lines, so a stream that never returns null cannot loop forever.
  std::vector<std::string> ReadAllLines() {
    std::vector<std::string> lines;
    while (const char* line = stream_.ReadLine()) {
      lines.emplace_back(line);
      if (lines.size() > 100) break;
    }
    return lines;
  }

  TempFolder folder_;
  std::string bytes_;
  FileStream stream_;
};

TEST_P(StreamReadTest, ReadLineEndsLinesAtCrOrLfOrCrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A lone CR, a lone LF and a CR LF pair each end one line. "\r\r\n\n" therefore gives three
  // empty lines, a final line end adds no empty line, and empty input gives none.
  const Case cases[] = {
      {"ab\rc", {"ab", "c"}},
      {"ab\r\nc", {"ab", "c"}},
      {"ab\nc", {"ab", "c"}},
      {"ab\rcd", {"ab", "cd"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\r\n\n", {"", "", ""}},
      {"ab\n", {"ab"}},
      {"ab\r", {"ab"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Open(c.bytes);
    EXPECT_EQ(ReadAllLines(), c.lines);
    // Once the lines run out, the stream reports failure and keeps returning null.
    EXPECT_TRUE(stream_.IsFailed());
    EXPECT_EQ(stream_.ReadLine(), nullptr);
  }
}

// The first line holds 1023 characters and ends with the 'y' at index 1022. The 'z' at index 1023
// starts the second line, which runs the remaining 477 characters to the newline.
TEST_P(StreamReadTest, LongLineIsCutAt1023AndTheRestComesNext) {
  std::string long_line(1500, 'x');
  long_line[1022] = 'y';
  long_line[1023] = 'z';
  Open(long_line + "\nnext");
  std::vector<std::string> lines = ReadAllLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], long_line.substr(0, 1023));
  EXPECT_EQ(lines[1], long_line.substr(1023));
  EXPECT_EQ(lines[2], "next");
}

TEST_P(StreamReadTest, ReadLineIntoCallerBuffer) {
  Open("one\ntwo");
  char buffer[FileStream::kLineCapacity];
  // Reading into a caller's buffer returns that same buffer.
  EXPECT_EQ(stream_.ReadLine(buffer), buffer);
  EXPECT_STREQ(buffer, "one");
  EXPECT_STREQ(stream_.ReadLine(buffer), "two");
}

// Bytes 34 12 read as 0x1234. Only the widths 8, 16 and 32 are read; 12 returns 0 and leaves the
// position at 6.
TEST_P(StreamReadTest, ReadBitsIsLittleEndian) {
  Open(std::string("\x34\x12\x78\x56\x34\x12\xAB\xCD\xEF", 9));
  EXPECT_EQ(stream_.ReadBits(16), 0x1234u);
  EXPECT_EQ(stream_.ReadBits(32), 0x12345678u);
  EXPECT_EQ(stream_.ReadBits(12), 0u);  // not a size it reads: nothing consumed
  EXPECT_EQ(stream_.Tell(), 6);
  EXPECT_EQ(stream_.ReadBits(8), 0xABu);
  EXPECT_FALSE(stream_.IsFailed());
  // Two bytes left: a 32-bit read gets them as its low bytes.
  EXPECT_EQ(stream_.ReadBits(32), 0xEFCDu);
  EXPECT_FALSE(stream_.IsFailed());
  // With no bytes left, an 8-bit read gives 0 and only now sets the failed state.
  EXPECT_EQ(stream_.ReadBits(8), 0u);
  EXPECT_TRUE(stream_.IsFailed());
}

TEST_P(StreamReadTest, ReadStringStopsAtNulAndSize) {
  // The 4-byte buffer takes "def" and its terminator, which leaves "gh" up to the second NUL.
  // After that there is nothing left and the result is null.
  Open(std::string("abc\0defgh\0", 10));
  EXPECT_STREQ(stream_.ReadString(), "abc");
  char small[4];
  EXPECT_STREQ(stream_.ReadString(small, 4), "def");
  EXPECT_STREQ(stream_.ReadString(), "gh");
  EXPECT_EQ(stream_.ReadString(), nullptr);
}

TEST_P(StreamReadTest, RewindAfterEndReadsAgain) {
  Open("line");
  EXPECT_STREQ(stream_.ReadLine(), "line");
  EXPECT_EQ(stream_.ReadLine(), nullptr);
  // Rewind also clears the failed state the end of the data set.
  stream_.Rewind();
  EXPECT_FALSE(stream_.IsFailed());
  EXPECT_STREQ(stream_.ReadLine(), "line");
}

// Read returns the count it got. A zero-size read and a short read both leave the stream good;
// only a read that gets nothing at the end fails it.
TEST_P(StreamReadTest, ReadCountsAndFailsOnlyWhenNothingIsRead) {
  Open("0123456789");
  char buffer[16] = {};
  EXPECT_EQ(stream_.Read(buffer, 4), 4);
  EXPECT_EQ(stream_.Read(buffer, 0), 0);
  EXPECT_FALSE(stream_.IsFailed());
  EXPECT_EQ(stream_.Read(buffer, 16), 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_FALSE(stream_.IsFailed());
  EXPECT_EQ(stream_.Read(buffer, 1), 0);
  EXPECT_TRUE(stream_.IsFailed());
}

TEST_P(StreamReadTest, SizeAndTell) {
  Open("0123456789");
  EXPECT_EQ(stream_.Size(), 10);
  EXPECT_EQ(stream_.Seek(3, SeekOrigin::kStart), 3);
  EXPECT_EQ(stream_.Seek(2, SeekOrigin::kCurrent), 5);
  EXPECT_EQ(stream_.Tell(), 5);
  EXPECT_EQ(stream_.ReadBits(8), static_cast<uint32_t>('5'));
  // A refused seek returns -1 and leaves the position at 6, where the byte read left it.
  EXPECT_EQ(stream_.Seek(-1, SeekOrigin::kStart), -1);  // before the start: refused
  EXPECT_EQ(stream_.Tell(), 6);
  EXPECT_EQ(stream_.Seek(0, static_cast<SeekOrigin>(7)), -1);  // unknown origin
}

// Names the two instantiations Memory and Disk in test output.
INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, StreamReadTest, ::testing::Values(Kind::kMemory, Kind::kDisk),
                         [](const auto& info) { return info.param == Kind::kMemory ? "Memory" : "Disk"; });

// From the end, a disk file adds the distance to the size and a memory stream
// takes it from the last index.
TEST(FileStreamSeek, FromTheEndDiffersBetweenDiskAndMemory) {
  TempFolder folder;
  const std::string bytes = "0123456789";
  FileStream memory;
  ASSERT_TRUE(memory.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), 10, kModeRead));
  FileStream disk;
  ASSERT_TRUE(disk.Open(nullptr, folder.Write("ten", bytes).c_str(), kModeRead));

  // Memory measures from the last index, 9, and subtracts the distance: 9 - 2 = 7. Disk measures
  // from the size, 10, and adds it: 10 + (-2) = 8.
  EXPECT_EQ(memory.Seek(0, SeekOrigin::kEnd), 9);
  EXPECT_EQ(disk.Seek(0, SeekOrigin::kEnd), 10);
  EXPECT_EQ(memory.Seek(2, SeekOrigin::kEnd), 7);
  EXPECT_EQ(disk.Seek(-2, SeekOrigin::kEnd), 8);
  memory.SeekEnd();
  disk.SeekEnd();
  EXPECT_EQ(memory.Tell(), 9);
  EXPECT_EQ(disk.Tell(), 10);
  // At the end, memory still has the last byte to read, but disk has nothing and fails.
  EXPECT_EQ(memory.ReadBits(8), static_cast<uint32_t>('9'));
  EXPECT_EQ(disk.ReadBits(8), 0u);
  EXPECT_TRUE(disk.IsFailed());
}

TEST(FileStreamReadAt, ReadsAnywhereWithoutMovingTheStreamOrItsReadAhead) {
  TempFolder folder;
  std::string path = folder.Write("digits.txt", "0123456789");
  FileStream stream;
  ASSERT_TRUE(stream.Open("", path.c_str(), kModeRead));
  char head[3] = {};
  ASSERT_EQ(stream.Read(head, 2), 2);  // fills the read-ahead with the whole file
  char middle[4] = {};
  // ReadAt takes an absolute offset. It returns fewer bytes at the end of the file and 0 at offset
  // 10 or below 0, and Tell stays at 2 throughout.
  EXPECT_EQ(stream.ReadAt(5, middle, 3), 3);
  EXPECT_STREQ(middle, "567");
  char last[3] = {};
  EXPECT_EQ(stream.ReadAt(8, last, 5), 2);  // short at the end of the file
  EXPECT_STREQ(last, "89");
  EXPECT_EQ(stream.ReadAt(10, last, 1), 0);
  EXPECT_EQ(stream.ReadAt(-1, last, 1), 0);
  EXPECT_EQ(stream.Tell(), 2);
  char next[3] = {};
  // The sequential read resumes at offset 2, untouched by the ReadAt calls.
  EXPECT_EQ(stream.Read(next, 2), 2);
  EXPECT_STREQ(next, "23");
  EXPECT_FALSE(stream.IsFailed());

  const uint8_t block[] = {1, 2, 3};
  FileStream memory;
  ASSERT_TRUE(memory.OpenMemory(block, 3, kModeRead));
  uint8_t byte = 0;
  // A memory stream gives nothing through ReadAt.
  EXPECT_EQ(memory.ReadAt(0, &byte, 1), 0);
}

TEST(FileStreamMemory, NeverReadsOutsideItsBlock) {
  // The block sits inside a larger buffer whose other bytes must never show.
  const std::string buffer = "XXXXabcdXXXX";
  const auto* block = reinterpret_cast<const uint8_t*>(buffer.data()) + 4;
  FileStream stream;
  ASSERT_TRUE(stream.OpenMemory(block, 4, kModeRead));
  char out[16];
  // Seeks past the 4-byte block succeed and return the position, but reads there get nothing, so
  // the surrounding X bytes never appear.
  for (int64_t position : {int64_t{4}, int64_t{100}, int64_t{1} << 40}) {
    EXPECT_EQ(stream.Seek(position, SeekOrigin::kStart), position);
    EXPECT_EQ(stream.Read(out, 16), 0);
    EXPECT_EQ(stream.ReadLine(), nullptr);
  }
  // From the end the position stays on the data or just after it.
  EXPECT_EQ(stream.Seek(-1, SeekOrigin::kEnd), 4);
  EXPECT_EQ(stream.Read(out, 16), 0);
  EXPECT_EQ(stream.Seek(1, SeekOrigin::kStart), 1);
  EXPECT_EQ(stream.Seek(-3, SeekOrigin::kEnd), -1);
  EXPECT_EQ(stream.Seek(4, SeekOrigin::kEnd), -1);
  EXPECT_EQ(stream.Tell(), 1) << "a refused seek leaves the position";
  EXPECT_EQ(stream.Seek(3, SeekOrigin::kEnd), 0);
  // The most negative distance is refused too.
  EXPECT_EQ(stream.Seek(INT64_MIN, SeekOrigin::kEnd), -1);
  EXPECT_EQ(stream.Seek(2, SeekOrigin::kStart), 2);
  EXPECT_EQ(stream.Read(out, 16), 2);
  EXPECT_EQ(std::string(out, 2), "cd");
}

TEST(FileStreamMemory, ModesAndWritesAreRefused) {
  const uint8_t block[3] = {1, 2, 3};
  struct Case {
    int mode;
    bool opens;
  };
  // Only the two read modes open a memory stream. Every other mode fails and leaves the stream
  // failed and not open.
  for (Case c : {Case{kModeRead, true}, Case{kModeReadToo, true}, Case{kModeWrite, false},
                 Case{kModeReadWrite, false}, Case{-1, false}}) {
    FileStream stream;
    EXPECT_EQ(stream.OpenMemory(block, 3, c.mode), c.opens) << "mode " << c.mode;
    EXPECT_EQ(stream.IsFailed(), !c.opens);
    EXPECT_EQ(stream.IsOpen(), c.opens);
  }
  FileStream stream;
  ASSERT_TRUE(stream.OpenMemory(block, 3, kModeRead));
  // Each write path refuses on a memory stream.
  EXPECT_EQ(stream.Write(block, 3), 0);
  EXPECT_FALSE(stream.WriteBits(1, 8));
  EXPECT_EQ(stream.WriteText("x"), 0);
  EXPECT_FALSE(stream.Truncate());

  FileStream empty;
  // A null block of size 0 opens as an empty stream, but a null block with a nonzero size is
  // refused.
  ASSERT_TRUE(empty.OpenMemory(nullptr, 0, kModeRead));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.ReadLine(), nullptr);
  EXPECT_FALSE(stream.OpenMemory(nullptr, 5, kModeRead));
}

TEST(FileStreamMemory, EachStreamHasItsOwnLineBuffer) {
  const std::string a = "first\n", b = "second\n";
  FileStream one, two;
  ASSERT_TRUE(one.OpenMemory(reinterpret_cast<const uint8_t*>(a.data()), 6, kModeRead));
  ASSERT_TRUE(two.OpenMemory(reinterpret_cast<const uint8_t*>(b.data()), 7, kModeRead));
  // The first pointer is still checked after the second stream reads, so the two lines must live
  // in separate buffers.
  const char* line_one = one.ReadLine();
  const char* line_two = two.ReadLine();
  EXPECT_STREQ(line_one, "first");
  EXPECT_STREQ(line_two, "second");
}

class FileStreamDiskTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(FileStreamDiskTest, WriteTextTurnsEveryLineEndIntoCrLf) {
  std::string path = folder_ / "text.txt";
  FileStream stream;
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeWrite));
  // The formatted text a\nb\rc\r\nd\n\n becomes a, b, c and d each followed by CR LF, plus one
  // more CR LF: 14 bytes. The return is the count after conversion.
  EXPECT_EQ(stream.WriteText("a\nb\rc\r\nd%s", "\n\n"), 14);
  // e, CR LF, CR LF, f: each lone CR becomes CR LF, giving 6 bytes.
  EXPECT_EQ(stream.WriteTextString("e\r\rf"), 6);
  stream.Close();
  EXPECT_EQ(TempFolder::ReadFile(path), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf");
}

TEST_F(FileStreamDiskTest, WriteTextCutsAt1023ButWriteTextStringDoesNot) {
  std::string path = folder_ / "long.txt";
  std::string text(2000, 'q');
  FileStream stream;
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeWrite));
  EXPECT_EQ(stream.WriteText("%s", text.c_str()), 1023);
  EXPECT_EQ(stream.WriteTextString(text), 2000);
  stream.Close();
  // 1023 from the cut formatted write plus all 2000 from the plain string.
  EXPECT_EQ(TempFolder::ReadFile(path).size(), 3023u);
}

TEST_F(FileStreamDiskTest, WriteBitsAndReadBackInReadWriteMode) {
  std::string path = folder_ / "bits.bin";
  FileStream stream;
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeReadWrite));
  EXPECT_TRUE(stream.WriteBits(0xAB, 8));
  EXPECT_TRUE(stream.WriteBits(0x1234, 16));
  EXPECT_TRUE(stream.WriteBits(0xDEADBEEF, 32));
  // 24 bits is not a supported width, so nothing is written and the size stays 1 + 2 + 4 = 7.
  EXPECT_FALSE(stream.WriteBits(1, 24));
  EXPECT_EQ(stream.Size(), 7);
  stream.Rewind();
  EXPECT_EQ(stream.ReadBits(8), 0xABu);
  // The read-ahead must not move where the next write lands.
  EXPECT_EQ(stream.Tell(), 1);
  // The 16-bit write lands at offsets 1 and 2, over the earlier 0x1234, which the final bytes
  // confirm as 78 56.
  EXPECT_TRUE(stream.WriteBits(0x5678, 16));
  EXPECT_EQ(stream.Tell(), 3);
  EXPECT_EQ(stream.ReadBits(32), 0xDEADBEEFu);
  stream.Close();
  EXPECT_EQ(TempFolder::ReadFile(path), std::string("\xAB\x78\x56\xEF\xBE\xAD\xDE", 7));
}

TEST_F(FileStreamDiskTest, ModesOfOpen) {
  std::string path = folder_ / "modes.txt";
  FileStream stream;
  // Read mode needs an existing file and leaves the stream failed when there is none.
  EXPECT_FALSE(stream.Open(nullptr, path.c_str(), kModeRead));  // read needs the file
  EXPECT_TRUE(stream.IsFailed());
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeWrite));
  EXPECT_EQ(stream.Write("hello", 5), 5);
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeReadWrite));  // keeps the contents
  EXPECT_EQ(stream.Size(), 5);
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeRead));
  EXPECT_EQ(stream.Write("x", 1), 0);  // opened for reading only
  EXPECT_EQ(stream.FullName(), path);
  EXPECT_EQ(stream.Mode(), kModeRead);
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeWrite));  // truncates
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_FALSE(stream.Open(nullptr, folder_.path().c_str(), kModeRead));  // a folder is not a file
  // Mode 4 is outside the known modes and fails.
  EXPECT_FALSE(stream.Open(nullptr, path.c_str(), 4));
  stream.Close();
  // After Close the stream reports failure and forgets its name.
  EXPECT_TRUE(stream.IsFailed());
  EXPECT_TRUE(stream.FullName().empty());
}

TEST_F(FileStreamDiskTest, TruncateRewindsAndEmpties) {
  std::string path = folder_.Write("t.bin", "0123456789");
  FileStream stream;
  ASSERT_TRUE(stream.Open(nullptr, path.c_str(), kModeReadWrite));
  stream.SeekEnd();
  // Truncating from the end empties the file and moves the position back to 0.
  EXPECT_TRUE(stream.Truncate());
  EXPECT_EQ(stream.Tell(), 0);
  EXPECT_EQ(stream.Size(), 0);
}

// Open tries the name, then each folder of the list joined with a backslash.
TEST_F(FileStreamDiskTest, OpenTriesNameThenEachFolderInOrder) {
  testing::ScopedCurrentFolder current(folder_.path());
  struct Case {
    // Each copy holds its own folder name ("N" for the bare name), so the first line read shows
    // which copy was opened.
    std::vector<std::string> present;  // where a copy of N lies ("" for the name itself)
    std::string opened;
  };
  const Case cases[] = {
      {{"", "X", "Y"}, "N"},
      {{"X", "Y"}, "X\\N"},
      {{"Y"}, "Y\\N"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_ / "X");
    std::filesystem::remove_all(folder_ / "Y");
    std::filesystem::create_directory(folder_ / "X");
    std::filesystem::create_directory(folder_ / "Y");
    std::filesystem::remove(folder_ / "N");
    for (const std::string& where : c.present) {
      folder_.Write(where.empty() ? "N" : where + "/N", where.empty() ? "N" : where);
    }
    FileStream stream;
    // The bare name wins over the folders, and X is tried before Y; with no copy anywhere the open
    // fails and the name stays empty.
    bool opened = stream.Open("X;Y", "N", kModeRead);
    EXPECT_EQ(opened, !c.opened.empty());
    EXPECT_EQ(stream.FullName(), c.opened);
    if (opened) {
      EXPECT_STREQ(stream.ReadLine(), c.present.front().empty() ? "N" : c.present.front().c_str());
    }
  }
}

TEST_F(FileStreamDiskTest, OpenExpandsPathVariables) {
  folder_.Write("game/Main.ini", "[General]");
  // The variable's value ends in a backslash, so it joins directly with Main.ini.
  SetPathVariable("streamtest", folder_.path() + "/game\\");
  FileStream stream;
  ASSERT_TRUE(stream.Open(nullptr, "$streamtest\\Main.ini", kModeRead));
  EXPECT_STREQ(stream.ReadLine(), "[General]");
  // The same variable also works as the folder list rather than inside the name.
  ASSERT_TRUE(stream.Open("$streamtest", "Main.ini", kModeRead));
}

}  // namespace
}  // namespace vorlax
