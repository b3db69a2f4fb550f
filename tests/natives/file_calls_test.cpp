// The file calls' glue: what each call pops and pushes and with which
// value types, the arrays readBlock, listFiles and drives make, the two
// fatal messages, memory streams over script arrays, asset streams and
// their use counts, and a write, append and reread through the calls.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "platform/scoped_state.h"
#include "scriptlib/file_streams.h"
#include "support/temp_folder.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// This is the value type of the listing call's result array, compared as a whole.
constexpr ValueType kStringArrayType = 0x10105;
// Any value the calls never push would do. It only has to survive below the arguments.
constexpr int32_t kSentinel = 424242;

// data.bin ends its first line with CR LF and its second with LF, so the asset stream test checks
// that both line ends are stripped. The fixture wires the asset manager and the file streams into
// the VM's services.
class FileCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    folder_.Write("data.bin", "line one\r\nline two\n");
    assets_.SetPackMode(false);
    assets_.catalogue().AddDefinitions("#define DATA (SAssetID)(11) // LUMP_DATA " + (folder_ / "data.bin") + "\n");
    services_.assets = &assets_;
    services_.file_streams = &streams_;
    vm_.native_services = &services_;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order) over a sentinel that
  // it must leave; returns its results, bottom first.
  std::vector<Value> Call(SyscallId id, const std::vector<Value>& arguments) {
    // Every call here runs over the sentinel, so each one also checks that it pops no more than
    // its own arguments.
    return testing::RunNativeCallOverMarker(vm_, FileCalls(), id, arguments, Value{INT32, kSentinel});
  }
  int32_t IntResult(SyscallId id, const std::vector<Value>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u) << id;
    if (results.empty()) return -999;
    // The type is checked as well as the value, so a number pushed with the wrong type fails even
    // if its payload matches.
    EXPECT_EQ(results[0].type, INT32) << id;
    return results[0].payload;
  }
  // A string result's text, or "(none)" for an empty handle.
  std::string TextResult(SyscallId id, const std::vector<Value>& arguments) {
    std::vector<Value> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u) << id;
    if (results.empty()) return "(no result)";
    EXPECT_EQ(results[0].type, STRING_TYPE) << id;
    return TextOf(results[0]);
  }
  Value Text(const std::string& text) { return Value{STRING_TYPE, vm_.arrays.CreateString(text)}; }
  std::string TextOf(const Value& value) { return value.payload ? vm_.arrays.StringData(value.payload) : "(none)"; }
  Value ByteArray(const std::string& bytes) {
    // Bounds 1..size make an empty text an empty array (1..0). The bytes are then copied into its
    // element storage.
    const int32_t handle = vm_.arrays.CreateArray(BYTE, 1, static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), vm_.arrays.FindArray(handle)->bytes());
    return Value{ARRAY_FLAG | BYTE, handle};
  }
  // Bounds and element bytes of an array result.
  std::string Bytes(const Value& value) {
    const ArrayRecord* array = vm_.arrays.FindArray(value.payload);
    if (!array) return "(none)";
    // The length is the element count times the element size, so an INT32 element contributes four
    // bytes.
    return std::string(reinterpret_cast<const char*>(array->bytes()),
                       static_cast<size_t>(array->count() * array->element_size));
  }
  std::pair<int32_t, int32_t> Bounds(const Value& value) {
    const ArrayRecord* array = vm_.arrays.FindArray(value.payload);
    // (0, -1) marks a missing array, which keeps it distinct from an empty one with bounds (1, 0).
    return array ? std::make_pair(array->lower, array->upper) : std::make_pair(0, -1);
  }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  static Value None() { return Value{STRING_TYPE, 0}; }
  LoadedAsset* Loaded(AssetId id) {
    for (LoadedAsset* asset = assets_.NextLoadedAsset(true); asset; asset = assets_.NextLoadedAsset(false)) {
      if (asset->id == id) return asset;
    }
    return nullptr;
  }

  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  AssetManager assets_;
  FileStreams streams_;
  NativeServices services_;
  VmState vm_;
};

// Every call pops exactly its arguments and pushes results of its types.
TEST_F(FileCallsTest, EachCallPopsItsArgumentsAndPushesItsResultTypes) {
  const std::string file = folder_ / "data.bin";
  const int32_t stream = streams_.OpenMemory(std::vector<uint8_t>(8, 'x'), 8);
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;
    std::vector<ValueType> results;
  };
  // Each case lists the result types the call must push; an empty list means no result. Several
  // cases reuse one memory stream, so 20004, which closes it, comes last.
  const std::vector<Case> cases = {
      {20001, {Text(file), Int(0)}, {INT32}},
      {20002, {Int(stream)}, {STRING_TYPE}},
      {20003, {Int(stream)}, {INT32}},
      {20005, {Int(stream), Text("text")}, {}},
      {20006, {Text(file)}, {INT32}},
      {20007, {Text(folder_ / "none")}, {INT32}},
      {20008, {Text("title"), Int(1)}, {STRING_TYPE}},
      {20009, {Int(8), Int(1), Int(stream)}, {}},
      {20010, {Int(8), Int(stream)}, {INT32}},
      {20011, {Int(0), Int(1), Int(stream)}, {}},
      {20012, {Int(stream)}, {INT32}},
      {20013, {Int(1), Int(2), Int(stream)}, {ARRAY_FLAG | BYTE}},
      {20014, {Int(0), ByteArray("ab"), Int(stream)}, {}},
      {20015, {Text("c:\\d\\n.e")}, {STRING_TYPE, STRING_TYPE, STRING_TYPE, STRING_TYPE}},
      {20016, {Text(folder_ / "none"), Text(folder_ / "none2")}, {INT32}},
      {20017, {Int(1), Text(folder_ / "*.*")}, {kStringArrayType}},
      {20018, {Int(3), Text(file)}, {INT32}},
      {20018, {Int(7), Text(file)}, {}},
      {20019, {Text(folder_ / "none"), Text(folder_ / "none2")}, {INT32}},
      {20020, {Text("x")}, {STRING_TYPE}},
      {20021, {Text(folder_ / "made")}, {INT32}},
      {20022, {}, {STRING_TYPE}},
      {20023, {Text(folder_ / "missing")}, {INT32}},
      {20024, {Text(folder_ / "none")}, {}},
      {20025, {ByteArray("abc"), Int(3)}, {INT32}},
      {20026, {Int(2), Text(file), Int(0)}, {}},
      {20027, {}, {ARRAY_FLAG | INT32}},
      {20028, {Text("LABEL"), Int(9), Text("alias")}, {INT32}},
      {20029, {Int(11)}, {INT32}},
      {20004, {Int(stream)}, {}},
  };
  for (const Case& c : cases) {
    std::vector<ValueType> types;
    for (const Value& value : Call(c.id, c.arguments)) types.push_back(value.type);
    EXPECT_EQ(types, c.results) << c.id;
  }
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
  // The table has 29 entries, so the cases cover ids 20001 to 20029, each at least once.
  EXPECT_EQ(FileCalls().size(), 29u);
}

TEST_F(FileCallsTest, WriteAppendAndRereadAFile) {
  // The backslash separator and mixed-case name check that script-style paths work here.
  const std::string path = folder_.path() + "\\Notes.TXT";
  const int32_t handle = IntResult(20001, {Text(path), Int(3)});
  // Stream handles count up from 7000000 in each fresh FileStreams, so the next open gets 7000001.
  EXPECT_EQ(handle, 7000000);
  // A lone LF is written as CR LF and an existing CR LF is not doubled. The empty handle on the
  // next line writes nothing.
  Call(20005, {Int(handle), Text("one\ntwo\r\n")});
  Call(20005, {Int(handle), None()});
  // A 16-bit write stores the low byte first: 0x41 then 0x42, which the file shows as "AB".
  Call(20009, {Int(16), Int(0x4241), Int(handle)});
  Call(20004, {Int(handle)});
  EXPECT_EQ(folder_.Read("Notes.TXT"), "one\r\ntwo\r\nAB");

  // The lower-case name opens the same file. Mode 1 starts at its end, position 12, which is the
  // length of "one\r\ntwo\r\nAB".
  const int32_t append = IntResult(20001, {Text(folder_.path() + "\\notes.txt"), Int(1)});
  EXPECT_EQ(append, 7000001);
  EXPECT_EQ(IntResult(20012, {Int(append)}), 12);
  Call(20005, {Int(append), Text("\nthree")});
  Call(20004, {Int(append)});
  EXPECT_EQ(folder_.Read("Notes.TXT"), "one\r\ntwo\r\nAB\r\nthree");

  const int32_t read = IntResult(20001, {Text(path), Int(0)});
  std::vector<std::string> lines;
  while (IntResult(20003, {Int(read)}) == 0) lines.push_back(TextResult(20002, {Int(read)}));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "AB", "three"}));
  EXPECT_EQ(TextResult(20002, {Int(read)}), "(none)");
  // Origin 1 counts from the start, so the stream is at byte 5, the 't' of "two". A 16-bit read
  // then puts 'w' in the high byte.
  Call(20011, {Int(5), Int(1), Int(read)});
  EXPECT_EQ(IntResult(20010, {Int(16), Int(read)}), 't' | 'w' << 8);
  Call(20004, {Int(read)});

  // The closed handle is gone.
  EXPECT_EQ(TextResult(20002, {Int(read)}), "(none)");
  EXPECT_EQ(IntResult(20003, {Int(read)}), 1);
  EXPECT_EQ(IntResult(20012, {Int(read)}), -1);
  EXPECT_EQ(IntResult(20010, {Int(8), Int(read)}), 0);
  // An empty path fails with 0, as does opening a missing file for reading.
  EXPECT_EQ(IntResult(20001, {None(), Int(3)}), 0) << "a path has no default";
  EXPECT_EQ(IntResult(20001, {Text(folder_ / "missing.txt"), Int(0)}), 0);
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(FileCallsTest, BlocksComeAsByteCharOrIntArrays) {
  // This is a memory stream over 12 bytes. Seeking to 2 makes the first read start at '2'.
  const int32_t handle = IntResult(20025, {ByteArray("0123456789AB"), Int(12)});
  Call(20011, {Int(2), Int(1), Int(handle)});
  struct Case {
    int32_t kind, count;
    Value expected;  // type, and whether a handle (1) or none (0)
    std::pair<int32_t, int32_t> bounds;
    std::string bytes;
  };
  // Kind 1 makes byte arrays, kind 4 char arrays and kind 2 INT32 arrays. A char array has one
  // more element than the bytes it reads, zero-filled. A count of 0, or a negative count other
  // than -1, gives an empty handle.
  const std::vector<Case> cases = {
      {1, 3, {0x10004, 1}, {1, 3}, "234"},
      {4, 2, {0x10005, 1}, {1, 3}, std::string("56\0", 3)},
      {2, 1, {0x10007, 1}, {1, 1}, "789A"},
      {1, 0, {0x10004, 0}, {0, -1}, "(none)"},
      {4, -7, {0x10005, 0}, {0, -1}, "(none)"},
      // One byte left: CHAR arrays end after the bytes read, INT32 arrays
      // read past the end keep zeros.
      {4, 3, {0x10005, 1}, {1, 4}, std::string("B\0\0\0", 4)},
      {2, 1, {0x10007, 1}, {1, 1}, std::string(4, '\0')},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    if (k == 5) {
      // By case 5 the reads have used 3 + 2 + 4 bytes from position 2, so the stream is at 11 and
      // one byte is left.
      EXPECT_EQ(IntResult(20012, {Int(handle)}), 11);
    }
    std::vector<Value> results = Call(20013, {Int(c.kind), Int(c.count), Int(handle)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, c.expected.type) << k;
    EXPECT_EQ(results[0].payload != 0, c.expected.payload != 0) << k;
    EXPECT_EQ(Bounds(results[0]), c.bounds) << k;
    EXPECT_EQ(Bytes(results[0]), c.bytes) << k;
  }
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(FileCallsTest, TheRestOfAStreamAndItsMessages) {
  // Ten bytes left: -1 reads two whole INT32 elements and leaves two bytes.
  const int32_t handle = IntResult(20025, {ByteArray("xx0123456789"), Int(12)});
  Call(20011, {Int(2), Int(1), Int(handle)});
  // A count of -1 reads as many whole elements as fit: 10 bytes give 2 INT32 elements, and the
  // stream stops at 2 + 8 = 10.
  std::vector<Value> rest = Call(20013, {Int(2), Int(-1), Int(handle)});
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].type, ARRAY_FLAG | INT32);
  EXPECT_EQ(Bounds(rest[0]), std::make_pair(1, 2));
  EXPECT_EQ(Bytes(rest[0]), "01234567");
  EXPECT_EQ(IntResult(20012, {Int(handle)}), 10);

  // A missing stream: an empty handle without an element type.
  EXPECT_EQ(Call(20013, {Int(1), Int(4), Int(7999999)}), std::vector<Value>{(Value{ARRAY_FLAG, 0})});
  EXPECT_EQ(Call(20013, {Int(3), Int(4), Int(7999999)}), std::vector<Value>{(Value{ARRAY_FLAG, 0})});
  EXPECT_TRUE(messages_.lines.empty());

  struct Case {
    int32_t kind, count;
    ValueType type;
    std::string message;
  };
  const std::vector<Case> cases = {
      {3, 4, ARRAY_FLAG, "Error: readBlock() not implemented for type 3"},
      {0, -1, ARRAY_FLAG, "Error: readBlock() not implemented for type 0"},
      {1, INT32_MAX, ARRAY_FLAG | BYTE, "Error: Can't dim array [1..2147483647]"},
      {4, INT32_MAX, ARRAY_FLAG | CHAR, "Error: Can't dim array [1..2147483648]"},
      {2, INT32_MAX, ARRAY_FLAG | INT32, "Error: Can't dim array [1..2147483647]"},
  };
  // Each case rewinds to byte 0 and expects one error line and an empty handle. For a valid kind
  // the handle keeps its element type. The char array's extra element puts its upper bound at
  // INT32_MAX + 1 in the message.
  for (const Case& c : cases) {
    messages_.lines.clear();
    Call(20011, {Int(0), Int(1), Int(handle)});
    EXPECT_EQ(Call(20013, {Int(c.kind), Int(c.count), Int(handle)}), std::vector<Value>{(Value{c.type, 0})});
    EXPECT_EQ(messages_.lines, std::vector<std::string>{c.message});
  }
}

TEST_F(FileCallsTest, MemoryStreamsReadTheirArrayOnlyAndOutliveIt) {
  const Value array = ByteArray("hello");
  // A length longer than the array is cut to the array's 5 bytes, and 4 keeps "hell". A length of
  // -1 or a null array fails with 0 and uses up no handle number, so the next stream is 7000002.
  const int32_t longer = IntResult(20025, {array, Int(1000)});
  const int32_t shorter = IntResult(20025, {array, Int(4)});
  EXPECT_EQ(IntResult(20025, {array, Int(-1)}), 0);
  EXPECT_EQ(IntResult(20025, {Value{ARRAY_FLAG | BYTE, 0}, Int(3)}), 0) << "no array";
  const int32_t empty = IntResult(20025, {ByteArray(""), Int(3)});
  EXPECT_EQ(empty, 7000002);
  // Both streams still read their text after the array is deleted, so each holds its bytes apart
  // from the script array.
  vm_.arrays.DeleteArray(array.payload);
  EXPECT_EQ(TextResult(20002, {Int(longer)}), "hello");
  EXPECT_EQ(TextResult(20002, {Int(shorter)}), "hell");
  // A stream over an empty array is at its end from the start.
  EXPECT_EQ(IntResult(20003, {Int(empty)}), 1);

  // From the end, a memory stream stays on its data.
  Call(20011, {Int(1), Int(2), Int(longer)});
  EXPECT_EQ(IntResult(20012, {Int(longer)}), 3);
  // Offsets outside the data leave the position where it was, 3.
  Call(20011, {Int(-9), Int(2), Int(longer)});
  EXPECT_EQ(IntResult(20012, {Int(longer)}), 3);
  Call(20011, {Int(9), Int(2), Int(longer)});
  EXPECT_EQ(IntResult(20012, {Int(longer)}), 3);
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(FileCallsTest, WriteBlockWritesEveryElementsBytes) {
  const int32_t handle = IntResult(20001, {Text(folder_ / "block.bin"), Int(3)});
  // Bounds 0..1 give two elements. Written low byte first, they produce 01 02 03 04 and then four
  // FF bytes.
  const int32_t ints = vm_.arrays.CreateArray(INT32, 0, 1);
  vm_.arrays.SetElement(*vm_.arrays.FindArray(ints), 0, 0x04030201);
  vm_.arrays.SetElement(*vm_.arrays.FindArray(ints), 1, -1);
  Call(20014, {Int(99), Value{ARRAY_FLAG | INT32, ints}, Int(handle)});
  // A string writes its characters plus a terminating zero, three bytes for "ab". A null array
  // adds nothing.
  Call(20014, {Int(0), Text("ab"), Int(handle)});
  Call(20014, {Int(0), Value{ARRAY_FLAG | BYTE, 0}, Int(handle)});
  Call(20004, {Int(handle)});
  EXPECT_EQ(folder_.Read("block.bin"), std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFF" "ab\0", 11));
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(FileCallsTest, AssetStreamsHoldTheirAssetUntilClosed) {
  // Opening an asset stream loads the asset and raises its use count. Each later open raises it
  // again.
  const int32_t first = IntResult(20029, {Int(11)});
  ASSERT_NE(first, 0);
  ASSERT_NE(Loaded(11), nullptr);
  EXPECT_EQ(Loaded(11)->use_count, 1);
  EXPECT_EQ(streams_.Find(first)->asset_id, 11);
  EXPECT_EQ(TextResult(20002, {Int(first)}), "line one");
  EXPECT_EQ(TextResult(20002, {Int(first)}), "line two");
  EXPECT_EQ(IntResult(20003, {Int(first)}), 1);
  const int32_t second = IntResult(20029, {Int(11)});
  EXPECT_EQ(Loaded(11)->use_count, 2);
  // Eviction skips an asset whose use count is above 0, so nothing is evicted.
  EXPECT_EQ(assets_.Evict(0), 0) << "an asset in use stays";
  Call(20004, {Int(first)});
  // Closing the same handle twice lowers the count only once.
  Call(20004, {Int(first)});
  EXPECT_EQ(Loaded(11)->use_count, 1);
  // The second stream keeps its own position, still 0 after the first stream was read to its end.
  EXPECT_EQ(IntResult(20012, {Int(second)}), 0);
  streams_.CloseAll();  // as the engine does when it shuts down
  // CloseAll releases the remaining stream's hold on the asset.
  EXPECT_EQ(Loaded(11)->use_count, 0);
  EXPECT_TRUE(messages_.lines.empty());

  // An id with no catalogue entry logs one error and gives handle 0.
  EXPECT_EQ(IntResult(20029, {Int(99)}), 0);
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Error: Can't open File Asset 99"});
}

TEST_F(FileCallsTest, PathCallsResults) {
  folder_.Write("a.txt", "12345");
  folder_.Write("B.txt", "");
  std::filesystem::create_directory(folder_ / "sub");
  // The existence check ignores case for files and gives 0 for a directory.
  EXPECT_EQ(IntResult(20006, {Text(folder_ / "A.TXT")}), 1);
  EXPECT_EQ(IntResult(20006, {Text(folder_ / "sub")}), 0);
  EXPECT_EQ(IntResult(20018, {Int(3), Text(folder_ / "a.txt")}), 5);
  EXPECT_EQ(IntResult(20018, {Int(1), Text(folder_ / "sub")}), 2);
  EXPECT_TRUE(Call(20018, {Int(7), Text(folder_ / "a.txt")}).empty());

  // a.txt comes before B.txt, and the array's bounds start at 1.
  std::vector<Value> listed = Call(20017, {Int(1), Text(folder_.path() + "\\*.txt")});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].type, kStringArrayType);
  ASSERT_EQ(Bounds(listed[0]), std::make_pair(1, 2));
  ArrayRecord& names = *vm_.arrays.FindArray(listed[0].payload);
  EXPECT_EQ(vm_.arrays.StringData(vm_.arrays.GetElement(names, 1)), "a.txt");
  EXPECT_EQ(vm_.arrays.StringData(vm_.arrays.GetElement(names, 2)), "B.txt");
  std::vector<Value> none = Call(20017, {Int(1), Text(folder_ / "*.none")});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(Bounds(none[0]), std::make_pair(1, 0)) << "an empty array";

  // The parts are drive, folder with both separators, base name and extension.
  std::vector<Value> parts = Call(20015, {Text("c:\\games\\save.dat")});
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(TextOf(parts[0]), "c:");
  EXPECT_EQ(TextOf(parts[1]), "\\games\\");
  EXPECT_EQ(TextOf(parts[2]), "save");
  EXPECT_EQ(TextOf(parts[3]), ".dat");

  EXPECT_EQ(IntResult(20007, {Text(folder_ / "none.txt")}), -1);
  // The rename fails with 0 because B.txt already exists under another case, and a.txt keeps its
  // content.
  EXPECT_EQ(IntResult(20016, {Text(folder_ / "a.txt"), Text(folder_ / "b.txt")}), 0);
  EXPECT_EQ(folder_.Read("a.txt"), "12345") << "B.txt is there under another case";
  // Copying returns 0 on success and 1 when the source is missing.
  EXPECT_EQ(IntResult(20019, {Text(folder_ / "a.txt"), Text(folder_ / "c.txt")}), 0);
  EXPECT_EQ(folder_.Read("c.txt"), "12345");
  EXPECT_EQ(IntResult(20019, {Text(folder_ / "none.txt"), Text(folder_ / "c.txt")}), 1);
  // The backslash path is created with every folder level, and the call returns 1.
  EXPECT_EQ(IntResult(20021, {Text(folder_.path() + "\\x\\y")}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "x/y"));

  // Setting and then clearing the flag changes the value the 1 query reports, from 1 | 4 back to
  // 4.
  Call(20026, {Int(1), Text(folder_ / "c.txt"), Int(1)});
  EXPECT_EQ(IntResult(20018, {Int(1), Text(folder_ / "c.txt")}), 1 | 4);
  Call(20026, {Int(1), Text(folder_ / "c.txt"), Int(0)});
  EXPECT_EQ(IntResult(20018, {Int(1), Text(folder_ / "c.txt")}), 4);

  {
    // The current folder is restored when this block ends. "SUB" finds sub without regard to case,
    // and the later calls resolve against the new current folder.
    testing::ScopedCurrentFolder current(folder_.path());
    EXPECT_EQ(IntResult(20023, {Text("SUB")}), 1);
    EXPECT_EQ(TextResult(20022, {}), folder_ / "sub");
    EXPECT_EQ(TextResult(20020, {Text("..\\a.txt")}), folder_ / "a.txt");
    EXPECT_EQ(IntResult(20023, {Text("missing")}), 0);
  }

  {
    // XDG_DATA_HOME points the trash into the temporary folder, so deleting c.txt moves it to
    // Trash/files there instead of erasing it.
    testing::ScopedEnvironment data_home("XDG_DATA_HOME", folder_ / "data");
    Call(20024, {Text(folder_ / "c.txt")});
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c.txt"));
    EXPECT_EQ(folder_.Read("data/Trash/files/c.txt"), "12345");
  }

  // Without a display the dialog is treated as cancelled and returns the empty handle.
  EXPECT_EQ(TextResult(20008, {Text("Open"), Int(0)}), "(none)") << "no display: cancelled";
  std::vector<Value> drives = Call(20027, {});
  ASSERT_EQ(drives.size(), 1u);
  // There is one element for each drive letter, so the bounds are 1..26.
  EXPECT_EQ(Bounds(drives[0]), std::make_pair(1, 26));
  EXPECT_EQ(vm_.arrays.GetElement(*vm_.arrays.FindArray(drives[0].payload), 3), 2) << "C: the root, fixed";
  // An unknown volume label gives 0, and no message is logged.
  EXPECT_EQ(IntResult(20028, {Text("NO SUCH LABEL"), Int(2), Text("alias")}), 0);
  EXPECT_TRUE(messages_.lines.empty());
}

}  // namespace
}  // namespace vorlax
