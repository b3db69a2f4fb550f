// The scripts' stream table: handles, open modes, lines, text with line
// ends, numbers, blocks, seeks over memory and disk, copies of script
// arrays, and the uses of asset bytes given back.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "scriptlib/file_streams.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::TempFolder;

// Copies each character of the text into one byte, with no terminator added.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Opens a memory stream with the length set to exactly the byte count; the local vector can go
// once the call returns, since memory streams keep their own copy.
int32_t OpenText(FileStreams& streams, const std::string& text) {
  const std::vector<uint8_t> bytes = Bytes(text);
  return streams.OpenMemory(bytes, static_cast<int32_t>(bytes.size()));
}

// Handles count up from 7000000 with each open, and the closed first handle is not given out
// again.
TEST(FileStreamsTest, HandlesStartAtSevenMillionAndAreNeverReused) {
  FileStreams streams;
  const int32_t first = OpenText(streams, "abc");
  EXPECT_EQ(first, 7000000);
  streams.Close(first);
  const int32_t second = OpenText(streams, "abc");
  EXPECT_EQ(second, 7000001);
  // An empty stream still takes the next handle, 7000002, and counts as open.
  EXPECT_EQ(OpenText(streams, ""), 7000002) << "an empty stream is a stream";
  // Two remain open, the second and the empty stream, since the first was closed.
  EXPECT_EQ(streams.OpenCount(), 2u);

  // The closed handle is gone: each call gives its "nothing" result.
  EXPECT_EQ(streams.ReadLine(first), std::nullopt);
  EXPECT_TRUE(streams.IsEof(first));
  EXPECT_EQ(streams.Tell(first), -1);
  EXPECT_EQ(streams.ReadBits(first, 8), 0);
  EXPECT_EQ(streams.ReadBlock(first, 1, 2).status, BlockRead::Status::kNoStream);
  // Closing and seeking a closed handle again change nothing: the count stays at 2.
  streams.Close(first);
  streams.Seek(first, 0, 1);
  EXPECT_EQ(streams.OpenCount(), 2u);
  EXPECT_EQ(streams.ReadLine(second), "abc") << "other streams are untouched";
}

// A line ends at CR LF, at a lone LF or at a lone CR. Lines longer than 1023 characters are split,
// so 1500 characters give 1023 then 477. A final line end adds no empty line, and an empty stream
// gives no line at all.
TEST(FileStreamsTest, LinesEndAtCrLfOrCrLfAndAreCutAt1023Characters) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"ab\rcd", {"ab", "cd"}},  // a CR before another character puts it back
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\ncd\n\n", {"ab", "cd", ""}},
      {"\r\r\n", {"", ""}},
      {"", {}},
      {std::string(1500, 'x'), {std::string(1023, 'x'), std::string(477, 'x')}},
  };
  for (const Case& c : cases) {
    FileStreams streams;
    const int32_t handle = OpenText(streams, c.bytes);
    std::vector<std::string> lines;
    while (std::optional<std::string> line = streams.ReadLine(handle)) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.bytes.size() << " bytes";
    // Once ReadLine gives nullopt, the stream is at its end.
    EXPECT_TRUE(streams.IsEof(handle));
  }
}

TEST(FileStreamsTest, EndOfStreamFollowsThePosition) {
  FileStreams streams;
  const int32_t handle = OpenText(streams, "ab\n");
  EXPECT_FALSE(streams.IsEof(handle));
  EXPECT_EQ(streams.ReadLine(handle), "ab");
  EXPECT_TRUE(streams.IsEof(handle)) << "the line end was the last byte";
  // Origin 1 counts from the start, so this moves back to 'b' and clears the end state.
  streams.Seek(handle, 1, 1);
  EXPECT_FALSE(streams.IsEof(handle));
  // The sixteen bits are read little-endian, 'b' as the low byte and '\n' as the high byte, and
  // the read leaves the position at the end again.
  EXPECT_EQ(streams.ReadBits(handle, 16), 'b' | '\n' << 8);
  EXPECT_TRUE(streams.IsEof(handle));
}

// writeString puts a CR before each LF that has none, and nothing else.
TEST(FileStreamsTest, WriteStringAddsACarriageReturnOnlyWhereOneIsMissing) {
  struct Case {
    std::string text, written;
  };
  const std::vector<Case> cases = {
      {"one\ntwo", "one\r\ntwo"},
      {"one\r\ntwo", "one\r\ntwo"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n\n", "\r\n\r\n"},
      {"lone\rcr", "lone\rcr"},
      {"\r\r\n", "\r\r\n"},
      {"", ""},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    FileStreams streams;
    // Mode 3 writes from the start without cutting the file, so Truncate empties it first;
    // otherwise a shorter case would leave the tail of an earlier, longer one.
    const int32_t handle = streams.Open(folder / "text.txt", 3);
    ASSERT_NE(handle, 0);
    FileStream* stream = streams.Find(handle);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->Truncate());
    streams.WriteString(handle, c.text);
    streams.Close(handle);
    EXPECT_EQ(folder.Read("text.txt"), c.written) << c.text;
  }
}

TEST(FileStreamsTest, OpenModesAppendRewriteAndRead) {
  TempFolder folder;
  const std::string path = folder.Write("log.txt", "first\r\n");

  FileStreams streams;
  const int32_t append = streams.Open(path, 1);
  ASSERT_NE(append, 0);
  // 7 is the length of first\r\n.
  EXPECT_EQ(streams.Tell(append), 7) << "mode 1 starts at the end";
  streams.WriteString(append, "second\n");
  streams.Close(append);
  // The LF written in mode 1 gains its CR, giving second\r\n after the old line.
  EXPECT_EQ(folder.Read("log.txt"), "first\r\nsecond\r\n");

  const int32_t rewrite = streams.Open(path, 3);
  EXPECT_EQ(streams.Tell(rewrite), 0) << "mode 3 starts at the start";
  streams.WriteString(rewrite, "FIRST");
  streams.Close(rewrite);
  // Mode 3 overwrites only the five bytes written and keeps the rest of the file.
  EXPECT_EQ(folder.Read("log.txt"), "FIRST\r\nsecond\r\n");

  const int32_t read = streams.Open(path, 0);
  // Both writes on a mode 0 stream are dropped, and the position stays at the start, so the lines
  // read as before.
  streams.WriteString(read, "lost");
  streams.WriteBits(read, 8, 'x');
  EXPECT_EQ(streams.ReadLine(read), "FIRST");
  EXPECT_EQ(streams.ReadLine(read), "second");
  EXPECT_EQ(streams.ReadLine(read), std::nullopt);
  streams.Close(read);
  EXPECT_EQ(folder.Read("log.txt"), "FIRST\r\nsecond\r\n") << "a read stream writes nothing";

  // Missing files are created only by the writing modes; folders are no files.
  EXPECT_EQ(streams.Open(folder / "new.txt", 0), 0);
  EXPECT_EQ(streams.Open(folder / "new.txt", 7), 0);
  EXPECT_NE(streams.Open(folder / "new.txt", 1), 0);
  EXPECT_EQ(folder.Read("new.txt"), "");
  EXPECT_EQ(streams.Open(folder.path(), 0), 0);
  EXPECT_EQ(streams.Open(folder.path(), 3), 0);
  EXPECT_EQ(streams.Open("", 3), 0);
  EXPECT_EQ(streams.Open(folder / "no\\such\\folder.txt", 3), 0);
}

// WriteBits with 8, 16 or 32 writes that many low bits little-endian: 0x1FF keeps only FF, -2
// becomes FE FF FF FF, and a count of 12 writes nothing, so seven bytes result.
TEST(FileStreamsTest, NumbersAreLittleEndianInEightSixteenOrThirtyTwoBits) {
  TempFolder folder;
  FileStreams streams;
  const int32_t handle = streams.Open(folder / "bits.bin", 3);
  streams.WriteBits(handle, 8, 0x1FF);
  streams.WriteBits(handle, 16, 0x1234);
  streams.WriteBits(handle, 32, -2);
  streams.WriteBits(handle, 12, 0x55);
  EXPECT_EQ(folder.Read("bits.bin"), std::string("\xFF\x34\x12\xFE\xFF\xFF\xFF", 7));

  // Origin 1 with offset 0 goes back to the first byte.
  streams.Seek(handle, 0, 1);
  EXPECT_EQ(streams.ReadBits(handle, 8), 0xFF);
  EXPECT_EQ(streams.ReadBits(handle, 16), 0x1234);
  // A 12-bit read gives 0 and does not move the position, since the 32-bit read after it still
  // finds -2.
  EXPECT_EQ(streams.ReadBits(handle, 12), 0) << "other counts read nothing";
  EXPECT_EQ(streams.ReadBits(handle, 32), -2);
  // No bytes are left, so the read gives 0.
  EXPECT_EQ(streams.ReadBits(handle, 32), 0) << "past the end";
  EXPECT_TRUE(streams.IsEof(handle));
}

// Origins are 1 for the start, 2 for the end and 3 for the current position; any other origin
// leaves the position alone. A seek that would fail keeps the old position, 4 here.
TEST(FileStreamsTest, SeeksCountFromTheStartTheEndOrThePosition) {
  struct Case {
    int32_t offset, origin;
    int32_t expected;  // the position afterwards, starting from 4
  };
  // Ten bytes in memory: from the end counts back from the last index, and
  // must land on the data or just after it.
  const std::vector<Case> memory_cases = {
      {2, 1, 2},  {0, 2, 9},    {-1, 2, 10}, {3, 2, 6},  {-2, 2, 4}, {10, 2, 4},
      {3, 3, 7},  {-4, 3, 0},   {-5, 3, 4},  {-1, 1, 4}, {1, 0, 4},  {1, 4, 4},
      {20, 1, 20}, {INT32_MIN, 2, 4},
  };
  // For ten bytes in memory, from the end the position is 9 less the offset: 3 gives 6 and -1
  // gives 10, while -2 would give 11 and 10 would give -1, so both keep 4, as does INT32_MIN. From
  // the start, 20 goes past the data but -1 is refused.
  for (const Case& c : memory_cases) {
    FileStreams streams;
    const int32_t handle = OpenText(streams, "0123456789");
    streams.Seek(handle, 4, 1);
    streams.Seek(handle, c.offset, c.origin);
    EXPECT_EQ(streams.Tell(handle), c.expected) << c.offset << " from " << c.origin;
  }
  // A file of ten bytes: from the end adds to the size.
  TempFolder folder;
  const std::string path = folder.Write("ten.bin", "0123456789");
  const std::vector<Case> disk_cases = {{0, 2, 10}, {-3, 2, 7}, {-11, 2, 4}, {-1, 1, 4}, {2, 3, 6}, {1, 5, 4}};
  // On disk, from the end is 10 plus the offset: -3 gives 7, while -11 would be negative and keeps
  // 4.
  for (const Case& c : disk_cases) {
    FileStreams streams;
    const int32_t handle = streams.Open(path, 0);
    streams.Seek(handle, 4, 1);
    streams.Seek(handle, c.offset, c.origin);
    EXPECT_EQ(streams.Tell(handle), c.expected) << c.offset << " from " << c.origin;
  }
}

// Kinds 1 and 4 read one byte per element and kind 2 four bytes; count -1 takes the rest. With ten
// bytes left after position 2, kind 2 and count -1 take two whole elements, 8 bytes, and stop at
// 10. Counts 0 and -2 give kEmpty, kinds 0 and 3 give kBadKind, and neither moves the position.
TEST(FileStreamsTest, BlocksReadCountElementsOrTheRest) {
  struct Case {
    int32_t kind, count;
    BlockRead::Status status;
    int32_t elements;
    std::string bytes;
    int32_t position_after;  // starting at 2, ten bytes left
  };
  const std::vector<Case> cases = {
      {1, 4, BlockRead::Status::kArray, 4, "2345", 6},
      {4, 3, BlockRead::Status::kArray, 3, "234", 5},
      {2, 2, BlockRead::Status::kArray, 2, "23456789", 10},
      {1, -1, BlockRead::Status::kArray, 10, "23456789AB", 12},
      {4, -1, BlockRead::Status::kArray, 10, "23456789AB", 12},
      // Only whole INT32 elements of the rest: two bytes stay unread.
      {2, -1, BlockRead::Status::kArray, 2, "23456789", 10},
      // Past the end: the array has its count, the bytes are what is there.
      {1, 20, BlockRead::Status::kArray, 20, "23456789AB", 12},
      {2, 3, BlockRead::Status::kArray, 3, "23456789AB", 12},
      {1, INT32_MAX, BlockRead::Status::kArray, INT32_MAX, "23456789AB", 12},
      {1, 0, BlockRead::Status::kEmpty, 0, "", 2},
      {2, -2, BlockRead::Status::kEmpty, 0, "", 2},
      {3, 4, BlockRead::Status::kBadKind, 0, "", 2},
      {0, -1, BlockRead::Status::kBadKind, 0, "", 2},
  };
  for (const Case& c : cases) {
    FileStreams streams;
    const int32_t handle = OpenText(streams, "0123456789AB");
    streams.Seek(handle, 2, 1);
    const BlockRead block = streams.ReadBlock(handle, c.kind, c.count);
    EXPECT_EQ(block.status, c.status) << c.kind << ", " << c.count;
    // The requested kind comes back in the result even when it is refused.
    EXPECT_EQ(block.kind, c.kind);
    EXPECT_EQ(block.elements, c.elements) << c.kind << ", " << c.count;
    EXPECT_EQ(std::string(block.bytes.begin(), block.bytes.end()), c.bytes) << c.kind << ", " << c.count;
    EXPECT_EQ(streams.Tell(handle), c.position_after) << c.kind << ", " << c.count;
  }
  // At the end, the rest is nothing.
  FileStreams streams;
  const int32_t handle = OpenText(streams, "abc");
  // From the end, offset 0 lands on the last byte, index 2 of abc; the 8-bit read then moves to 3,
  // the end.
  streams.Seek(handle, 0, 2);
  streams.ReadBits(handle, 8);
  EXPECT_EQ(streams.ReadBlock(handle, 1, -1).status, BlockRead::Status::kEmpty);
}

// WriteBlock writes raw bytes, NULs included; an empty block writes nothing, and on a memory
// stream the write is dropped.
TEST(FileStreamsTest, BlocksWriteToFilesOnly) {
  TempFolder folder;
  FileStreams streams;
  const int32_t file = streams.Open(folder / "block.bin", 3);
  streams.WriteBlock(file, Bytes(std::string("a\0b", 3)));
  streams.WriteBlock(file, {});
  streams.Close(file);
  EXPECT_EQ(folder.Read("block.bin"), std::string("a\0b", 3));

  const int32_t memory = OpenText(streams, "xyz");
  streams.WriteBlock(memory, Bytes("QQ"));
  // The memory stream still reads xyz, so neither its bytes nor its position changed.
  EXPECT_EQ(streams.ReadLine(memory), "xyz");
}

TEST(FileStreamsTest, MemoryStreamsKeepTheirOwnCopyNeverLongerThanTheBlock) {
  FileStreams streams;
  std::vector<uint8_t> array = Bytes("abcd");
  // A length past the array's end reads the array only.
  const int32_t longer = streams.OpenMemory(array, 1000);
  // The length 1000 is past the four bytes, so the first stream holds only abcd; 2 keeps ab, and a
  // negative length gives handle 0.
  const int32_t shorter = streams.OpenMemory(array, 2);
  EXPECT_EQ(streams.OpenMemory(array, -1), 0);
  // The script changes and then drops its array: the streams read on.
  array.assign(array.size(), 'Z');
  array.clear();
  array.shrink_to_fit();
  // Both streams read their own bytes even after the array is overwritten and freed.
  EXPECT_EQ(streams.ReadLine(longer), "abcd");
  EXPECT_EQ(streams.ReadLine(shorter), "ab");
  // An empty array with length 5 still opens, and is at its end from the start.
  const int32_t empty = streams.OpenMemory({}, 5);
  EXPECT_NE(empty, 0);
  EXPECT_TRUE(streams.IsEof(empty));
  EXPECT_EQ(streams.ReadLine(empty), std::nullopt);
}

// The release callback runs once per stream: on the first Close, or when the table is destroyed
// for streams still open; a second Close of the same handle does not call it again.
TEST(FileStreamsTest, BlockStreamsGiveBackTheirUseOnceWhenClosedOrDropped) {
  const std::string bytes = "asset bytes";
  const auto* block = reinterpret_cast<const uint8_t*>(bytes.data());
  int releases = 0;
  auto release = [&releases] { ++releases; };
  {
    FileStreams streams;
    // 42 is the asset id the stream keeps and Find hands back.
    const int32_t handle = streams.OpenBlock(block, static_cast<int64_t>(bytes.size()), 42, release);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(streams.Find(handle)->asset_id, 42);
    EXPECT_EQ(streams.ReadLine(handle), "asset bytes");
    streams.Close(handle);
    streams.Close(handle);
    EXPECT_EQ(releases, 1);
    streams.OpenBlock(block, 5, 43, release);
    streams.OpenBlock(block, 5, 44, release);
    // Opening two more streams releases nothing yet.
    EXPECT_EQ(releases, 1);
  }
  EXPECT_EQ(releases, 3) << "the table's end closes the rest";

  // A block that cannot be opened gives its use back at once.
  FileStreams streams;
  // A null block gives handle 0 and calls release right away, bringing the count to 4.
  EXPECT_EQ(streams.OpenBlock(nullptr, 5, 45, release), 0);
  EXPECT_EQ(releases, 4);
}

}  // namespace
}  // namespace vorlax
