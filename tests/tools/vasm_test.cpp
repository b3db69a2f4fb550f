// vasm: the layout it writes, its errors, and round trips through the
// disassembler.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"
#include "vasm/vasm.h"
#include "vm/class_file.h"
#include "vasm/class_file_writer.h"
#include "vm/opcodes.h"
#include "vm/vm_test_support.h"

namespace vorlax {
namespace {

// Assembles the text and fails the test if assembly fails, but still returns whatever was built so
// that later checks report as well. Only the first diagnostic is shown.
vasm::Program Assemble(const std::string& text) {
  vasm::Program program;
  std::vector<vasm::Diagnostic> errors;
  EXPECT_TRUE(vasm::Assemble(text, "t.vasm", program, errors)) << (errors.empty() ? "" : errors[0].Text());
  return program;
}

// The first error's text, or "" when the text assembles.
std::string FirstError(const std::string& text) {
  vasm::Program program;
  std::vector<vasm::Diagnostic> errors;
  // Success returns an empty string. A failure with no diagnostic returns a marker text, so it can
  // never equal a success or a real message.
  if (vasm::Assemble(text, "t.vasm", program, errors)) return std::string();
  return errors.empty() ? "(no diagnostic)" : errors[0].Text();
}

// Reads four bytes at at as a little-endian word and reinterprets it as signed, so bytes FF FF FF
// FF give -1. The caller must keep at + 3 inside code.
int32_t Word(const std::vector<uint8_t>& code, size_t at) {
  uint32_t word = 0;
  for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(code[at + static_cast<size_t>(k)]) << (8 * k);
  return static_cast<int32_t>(word);
}

// Disassembles the bytes and assembles the listing again; the listing.
std::string RoundTrip(const std::vector<uint8_t>& bytes) {
  vasm::Disassembly listing;
  std::string error;
  // The note must be empty: a non-empty note means the listing cannot reproduce the file's layout.
  EXPECT_TRUE(vasm::Disassemble(bytes.data(), bytes.size(), "t.zcl", listing, error)) << error;
  EXPECT_EQ(listing.note, "");
  vasm::Program again;
  std::vector<vasm::Diagnostic> errors;
  EXPECT_TRUE(vasm::Assemble(listing.text, "t.vasm", again, errors)) << (errors.empty() ? "" : errors[0].Text()) << "\n"
                                                                      << listing.text;
  // The reassembled program is written with false and must match the input byte for byte. The
  // round-trip test sends files written both ways through this one comparison.
  EXPECT_EQ(vasm::WriteClassFile(again, false), bytes) << listing.text;
  // Returns the listing so callers can search it for the forms the disassembler chose.
  return listing.text;
}

class VasmTest : public test::VmTest {};

// Assembles one class that uses most directives, then checks the record tables and the encoded
// code bytes offset by offset.
TEST_F(VasmTest, BuildsTablesInTheRecordLayout) {
  vasm::Program program = Assemble(R"(
.class Hero
.parent Actor
.member INT32 hp = 10
.member FLOAT speed = -0.25
.static CHAR[] title
.method "boot()V" static script
  .locals INT32 n, STRUCT pair
  .args 1
start:
  push_local n, 2
  push_me hp
  push_static title
  call_static Actor."spawn(I)V"
  new Actor
  push_string "hi"
  jump start
  jump next
next:
  end
.end
.method "onHit()V" inherit
.method "native()V" nocode
)");
  ASSERT_EQ(program.classes.size(), 1u);
  const ClassRecord& r = program.classes[0].record;
  EXPECT_EQ(r.name, "Hero");
  // Entry 1 is the class itself; own items have classI 1.
  EXPECT_EQ(r.refs[1].type, REF_CLASS);
  EXPECT_EQ(r.refs[1].classI, 1);
  EXPECT_STREQ(r.RefName(1), "Hero");
  ASSERT_EQ(r.frameworks.size(), 1u);
  EXPECT_STREQ(r.RefName(r.frameworks[0]), "Actor");
  // speed's initial value is stored as the raw bits of the float.
  EXPECT_EQ(r.members[2].payload, FloatAsPayload(-0.25f));
  // There are two code entries, boot's and the inherited onHit's. native()V gets none, so its
  // dataI stays 0. Entry 2 has no local block because onHit declares no .locals.
  ASSERT_EQ(r.CodeCount(), 2);
  EXPECT_EQ(r.code_entries[2].local_offset, kNoLocalBlock);

  // Searches refs 1 through RefCount for a matching type and name. A result of 0 means not found,
  // since the search never looks at entry 0.
  auto find = [&](uint32_t type, const char* name) {
    for (int32_t k = 1; k <= r.RefCount(); ++k)
      if (r.refs[static_cast<size_t>(k)].type == type && std::strcmp(r.RefName(k), name) == 0) return k;
    return 0;
  };
  int32_t boot = find(REF_METHOD, "boot()V");
  ASSERT_NE(boot, 0);
  EXPECT_EQ(r.refs[static_cast<size_t>(boot)].flags, METHOD_STATIC | METHOD_SCRIPT);
  EXPECT_EQ(r.refs[static_cast<size_t>(boot)].classI, 1);
  // boot's dataI is its code entry index; for the static title, dataI is its static slot.
  EXPECT_EQ(r.refs[static_cast<size_t>(boot)].dataI, 1);
  EXPECT_EQ(r.refs[static_cast<size_t>(find(REF_METHOD, "native()V"))].dataI, 0);
  int32_t title = find(REF_STATIC, "title");
  EXPECT_EQ(r.refs[static_cast<size_t>(title)].flags, VAR_STATIC);
  EXPECT_EQ(r.refs[static_cast<size_t>(title)].dataI, 1);
  int32_t spawn = find(REF_METHOD, "spawn(I)V");
  // A call written Actor."spawn(I)V" makes a method ref whose classI is the ref index of the Actor
  // framework.
  EXPECT_EQ(r.refs[static_cast<size_t>(spawn)].classI, r.frameworks[0]);

  // Local slots count from 1: n is slot 1 and pair is slot 2, and .args 1 counts one of them as an
  // argument.
  LocalBlock block = r.LocalBlockAt(r.code_entries[1].local_offset);
  ASSERT_TRUE(block.valid());
  EXPECT_EQ(block.LocalCount(), 2);
  EXPECT_EQ(block.ArgCount(), 1);
  EXPECT_EQ(block.LocalType(2), STRUCT);

  const std::vector<uint8_t>& code = r.code;
  EXPECT_EQ(r.code_entries[1].code_offset, 0);
  EXPECT_EQ(code[0], OP_PUSH_LOCAL);
  // Every instruction here is one opcode byte plus a four-byte operand, so opcodes sit at 0, 5, 10
  // and so on. push_local n, 2 packs slot 1 into the low 16 bits and 2 into the high 16 bits,
  // giving 0x00020001.
  EXPECT_EQ(Word(code, 1), 0x00020001);
  EXPECT_EQ(code[5], OP_PUSH_ME);
  EXPECT_EQ(Word(code, 6), find(REF_MEMBER, "hp"));
  EXPECT_EQ(Word(code, 11), title);
  EXPECT_EQ(Word(code, 16), spawn);
  EXPECT_EQ(Word(code, 21), r.frameworks[0]);
  // push_string's operand is an index into the class's string table.
  EXPECT_STREQ(r.String(Word(code, 26)), "hi");
  // Jumps count from their own opcode byte.
  EXPECT_EQ(code[30], OP_JUMP);
  // The first jump, at 30, goes back to start at 0: 0 - 30 = -30. The second, at 35, reaches next
  // at 40: +5.
  EXPECT_EQ(Word(code, 31), -30);
  EXPECT_EQ(Word(code, 36), 5);
  EXPECT_EQ(code[40], OP_END);
  EXPECT_EQ(code.size(), 41u);
  // Named locals are debug data.
  EXPECT_TRUE(program.classes[0].has_debug);
  // Slot 2 of boot()V maps back to the name pair in the debug data.
  EXPECT_EQ(FindLocalName(r, "boot()V", 2), "pair");
}

TEST_F(VasmTest, RoundTripsThroughTheDisassembler) {
  // The sources cover an empty class, raw and typed values, numeric local types, escaped debug
  // text, nocode lines, autoloads, labels and cross-class references, so every listing form they
  // use is exercised.
  const char* sources[] = {
      ".class Empty\n",
      R"(
.class Base
.header 1 2 3 4 4294967295
.member INT32 hits = -3
.member OBJECT
.static FLOAT rate = 0.1
.static STRUCT = raw 0xFFFFFFFF
.method "hit(I)V" private framework
  .locals INT32 amount, INT32[] list, CHAR[][] names, 0x300000A
  .args 2
  push_me hits
  push_local amount
  add_int
  pop_me hits
  push_float 3.25e-5
  push_float raw 0x7FC00001
  poppush_array CHAR[]
  push_local_idx list, 3
  eq_struct 200
  return
.end
)",
      R"(
# Two classes with debug text, one with a trace-style file name.
.class A
.file "src\\a.src"
.autoload B
.autoload C
.method "boot()V" static script
  .locals INT32 i, FLOAT f
  .line 1 "i = 0"
  push_int8 255
  pop_local i
  .line 2 "" nocode
  .line 3 "f = i"
loop:
  push_local i
  itof
  pop_local f
  .line 4 "  \"quoted\" \x01 tab\t"
  iftop_eq loop
  start_static 3, B."run()V"
  call_static B."odd name(I)V"
  syscall 20004
  push_const_string "ok"
  define_goto 0
  end
.end

.class B
.parent A
.debug
.method "run()V" static script
  .locals INT32 me2
  breakhere
  push_static A.shared, 2
  class_handle A
  end
.end
.method "boot()V" inherit
)",
  };
  for (const char* source : sources) {
    // Prints the source with any failure, since the loop runs the same checks on every source.
    SCOPED_TRACE(source);
    vasm::Program program = Assemble(source);
    RoundTrip(vasm::WriteClassFile(program, false));
    // Without debug text too.
    RoundTrip(vasm::WriteClassFile(program, true));
  }
}

TEST_F(VasmTest, EveryFileOpcodeAssemblesAndRoundTrips) {
  // The label here comes before every instruction, so the kREL32 operand jumps back to offset 0.
  // m, s and x give the member, static and local operands something declared to name.
  std::string source = ".class All\n.member INT32 m\n.static INT32 s\n.method \"go()V\"\n  .locals INT32 x\nhere:\n";
  int count = 0;
  for (int op = 0; op < 256; ++op) {
    const OpcodeInfo& info = GetOpcodeInfo(static_cast<uint8_t>(op));
    // Skips undefined opcodes and those only the machine writes; the assembler refuses the latter.
    if (!info.defined || info.vm_only) continue;
    ++count;
    std::string operand;
    switch (info.operand) {
      case OperandKind::kNONE: break;
      case OperandKind::kU8: operand = "7"; break;
      case OperandKind::kI32: operand = "-100000"; break;
      case OperandKind::kF32: operand = "1.5"; break;
      case OperandKind::kREL32: operand = "here"; break;
      case OperandKind::kSTRING: operand = "\"text\""; break;
      case OperandKind::kCLASS: operand = "Other"; break;
      case OperandKind::kMETHOD: operand = "Other.\"f()V\""; break;
      case OperandKind::kMODE_METHOD: operand = "2, go()V"; break;
      case OperandKind::kMEMBER: operand = "m"; break;
      case OperandKind::kSTATIC: operand = "s, 3"; break;
      case OperandKind::kLOCAL: operand = "x"; break;
      case OperandKind::kTYPE: operand = "FLOAT[]"; break;
      case OperandKind::kSYSCALL: operand = "30001"; break;
      // These two kinds get no operand text.
      case OperandKind::kHANDLER:
      case OperandKind::kSTRING_HANDLE: break;
    }
    source += std::string("  ") + info.mnemonic + (operand.empty() ? "" : " " + operand) + "\n";
  }
  source += ".end\n";
  // The number of file opcodes is pinned here, so adding, removing or reclassifying one in the
  // opcode table makes this check fail until the test is brought up to date.
  EXPECT_EQ(count, 194 - 3);
  vasm::Program program = Assemble(source);
  ASSERT_EQ(program.classes.size(), 1u);
  // Decoding the code gives the opcodes back in order, each once.
  const std::vector<uint8_t>& code = program.classes[0].record.code;
  size_t offset = 0;
  int decoded = 0;
  while (offset < code.size()) {
    Instruction instruction;
    // ASSERT leaves the test at the first failed decode instead of carrying on from a wrong
    // offset.
    ASSERT_EQ(DecodeInstruction(code.data(), code.size(), offset, instruction), DecodeResult::kOk);
    offset += instruction.length;
    ++decoded;
  }
  // One decoded instruction per source line shows that no mnemonic produced extra bytes or merged
  // with another.
  EXPECT_EQ(decoded, count);
  RoundTrip(vasm::WriteClassFile(program, false));
}

// Edits an assembled record into shapes the assembler never produces, and checks that disassembly
// and reassembly keep them exact.
TEST_F(VasmTest, OddLayoutsRoundTripExactly) {
  // A record the assembler would not lay out this way by itself.
  vasm::Program program = Assemble(".class Odd\n.method \"a()V\"\n  nop\n.end\n");
  ClassRecord& r = program.classes[0].record;
  // Non-zero reserved and stored_fixupR values must be carried through.
  r.refs[1].reserved = 9;
  r.refs[2].stored_fixupR = 4;
  // An entry of unknown type 77 and a second class entry that reuses Odd's name are appended,
  // becoming refs 3 and 4.
  RefEntry unknown;
  unknown.type = 77;
  unknown.nameI = 1;
  unknown.dataI = -8;
  r.refs.push_back(unknown);
  RefEntry duplicate_class;
  duplicate_class.type = REF_CLASS;
  duplicate_class.nameI = 1;  // "Odd" again: only reachable as @index
  r.refs.push_back(duplicate_class);
  // Code the disassembler cannot name: a rewritten native call, a jump into
  // the middle of an instruction, an unknown opcode and a cut operand.
  std::vector<uint8_t> tail = {OP_FAST_SYSCALL, 1, 0, 0, 0, OP_JUMP, 0xFF, 0xFF, 0xFF, 0xFF, OP_NEW, 4, 0, 0, 0, 22, OP_PUSH_INT32, 1};
  r.code.insert(r.code.end(), tail.begin(), tail.end());
  r.members.push_back(Value{0x12345678, 5});
  std::vector<uint8_t> bytes;
  // The edited record is written with the record writer and then closed with the file end.
  WriteClassRecord(r, false, bytes);
  WriteClassFileEnd(bytes);
  std::string listing = RoundTrip(bytes);
  // The rewritten native call prints as raw .byte values.
  EXPECT_NE(listing.find(".byte 182, 1, 0, 0, 0"), std::string::npos);
  // The duplicate class entry cannot be named, so new refers to it by index as @4.
  EXPECT_NE(listing.find("new @4"), std::string::npos);
  // -1 targets the byte just before the jump's opcode, inside the previous instruction, so it
  // stays a number instead of becoming a label.
  EXPECT_NE(listing.find("jump -1"), std::string::npos);
}

// Two string entries share one text, which the syntax cannot say. Disassembly still succeeds, but
// the note reports that the file would differ.
TEST_F(VasmTest, LayoutsTheSyntaxCannotExpressAreNoted) {
  vasm::Program program = Assemble(".class Shared\n.ref class Other\n");
  ClassRecord& r = program.classes[0].record;
  r.string_offsets[2] = r.string_offsets[1];  // two entries share one text
  std::vector<uint8_t> bytes;
  WriteClassRecord(r, false, bytes);
  WriteClassFileEnd(bytes);
  vasm::Disassembly listing;
  std::string error;
  ASSERT_TRUE(vasm::Disassemble(bytes.data(), bytes.size(), "s.zcl", listing, error));
  EXPECT_NE(listing.note.find("differs from s.zcl"), std::string::npos);

  // Zeroing the first byte spoils the file, so disassembly fails with the error text checked next.
  bytes[0] = 0;
  EXPECT_FALSE(vasm::Disassemble(bytes.data(), bytes.size(), "s.zcl", listing, error));
  EXPECT_EQ(error, "1Bad file format in s.zcl");
}

// Writing with a trace moves the debug text out into a separate text, so the class file shrinks.
// The inline copy is stored scrambled but reads back as plain text.
TEST_F(VasmTest, TraceFilesCarryTheDebugTextPlain) {
  vasm::Program program = Assemble(R"(
.class T
.file "t.src"
.method "go()V"
  .locals INT32 count
  .line 7 "count = 1"
  push_int8 1
  pop_local count
  end
.end
)");
  std::vector<uint8_t> with_trace = vasm::WriteClassFile(program, true);
  std::vector<uint8_t> inline_debug = vasm::WriteClassFile(program, false);
  EXPECT_LT(with_trace.size(), inline_debug.size());
  auto traces = vasm::TraceFiles(program);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].first, "T");
  EXPECT_EQ(traces[0].second, "$t.src\r\n#7#0#count = 1\r\n@go()V@1@count\r\n%\r\n");
  // The class file's own copy is scrambled.
  std::string text(inline_debug.begin(), inline_debug.end());
  EXPECT_EQ(text.find("count = 1"), std::string::npos);
  ClassFileInput input(inline_debug.data(), inline_debug.size(), "t");
  ClassRecord record;
  ASSERT_EQ(ReadClassRecord(input, record), ClassReadStatus::kRecord);
  EXPECT_EQ(FindSourceLine(record, 0), -1);  // no line starts after it
  ASSERT_EQ(record.debug.lines.size(), 1u);
  EXPECT_EQ(record.debug.lines[0].text, "count = 1");
  EXPECT_EQ(FindLocalName(record, "go()V", 1), "count");
}

// Each error reads file:line:column, both counting from 1. In the push_int8 case, the two-space
// indent plus the nine letters of push_int8 and a space put 256 at column 13.
TEST_F(VasmTest, ErrorsNameFileLineAndColumn) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Positions follow the token each check looked at. A missing .end is reported at the method's
  // last instruction, a locals and args mismatch at the .end line, and a bad .file name at the
  // .class line.
  const Case cases[] = {
      {"push_int8 1\n", "t.vasm:1:1: expected .class before anything else"},
      {".class A\n.method \"m()V\"\n  push_int8 256\n.end\n", "t.vasm:3:13: expected a byte from 0 to 255"},
      {".class A\n.method \"m()V\"\n  frobnicate\n.end\n", "t.vasm:3:3: unknown instruction \"frobnicate\""},
      {".class A\n.method \"m()V\"\n  jump nowhere\n.end\n", "t.vasm:3:8: undefined label \"nowhere\""},
      {".class A\n.method \"m()V\"\n  push_me hp\n.end\n",
       "t.vasm:3:11: member \"hp\" is not declared in class A (write Class.hp for another class's)"},
      {".class A\n.method \"m()V\"\n  push_local y\n.end\n", "t.vasm:3:14: no local named \"y\" in method \"m()V\""},
      {".class A\n.method \"m()V\"\n  fast_syscall 3\n.end\n",
       "t.vasm:3:3: \"fast_syscall\" is written only by the machine itself and cannot appear in a class file"},
      {".class A\n.method \"m()V\"\n  push_string_handle 3\n.end\n",
       "t.vasm:3:3: \"push_string_handle\" is written only by the machine itself and cannot appear in a class file"},
      {".class A\n.method \"m()V\"\n  push_string \"a\\qb\"\n.end\n", "t.vasm:3:17: unknown escape \\q"},
      {".class A\n.method \"m()V\"\n  push_string \"open\n.end\n", "t.vasm:3:15: string not closed on its line"},
      {".class A\n.method \"m()V\"\n  add_int 3\n.end\n", "t.vasm:3:11: \"add_int\" takes no operand"},
      {".class A\n.method \"m()V\"\n  push_int32\n.end\n", "t.vasm:3:3: missing operand"},
      {".class A\n.method \"m()V\"\n  end\n", "t.vasm:3:3: method \"m()V\" has no .end"},
      {".class A\n.member INT33 x\n", "t.vasm:2:9: expected a type such as INT32, CHAR[] or OBJECT[][] (or a number)"},
      {".class A\n.member INT32 x\n.member FLOAT x\n", "t.vasm:3:15: member \"x\" is declared twice"},
      {".class A\n.method \"m()V\"\n  .locals INT32 a\n  .args 2\n.end\n",
       "t.vasm:5:1: method \"m()V\" has more arguments than locals"},
      {".class A\n.bogus\n", "t.vasm:2:1: unknown directive .bogus"},
      {".class A\n.method \"m()V\"\nhere:\nhere:\n.end\n", "t.vasm:4:1: label \"here\" is defined twice"},
      {".class A\n.framework B\n.parent C\n", "t.vasm:3:1: .parent must come before every .framework"},
      {".class A\n.method \"m()V\"\n  push_local 70000\n.end\n", "t.vasm:3:14: local slot 70000 does not fit the operand's 16 bits"},
      {".class A\n.file \"a\\nb\"\n", "t.vasm:1:1: the source file name holds a line end or NUL"},
      {".class A\n.method \"m()V\"\n  push_string \"a\\0b\"\n.end\n", "t.vasm:3:15: a string constant cannot hold a NUL character"},
  };
  // Only the first diagnostic of each source is compared.
  for (const Case& c : cases) EXPECT_EQ(FirstError(c.source), c.error) << c.source;
}

// Cuts the first fenced block after the example heading out of the docs, then requires it to
// assemble into two classes and round trip.
TEST_F(VasmTest, TheDocumentedExampleAssemblesAndRoundTrips) {
  std::filesystem::path doc = std::filesystem::path(VORLAX_TEST_SOURCE_DIR) / "../docs/vasm.md";
  std::ifstream file(doc, std::ios::binary);
  ASSERT_TRUE(file.good()) << doc;
  std::string text((std::istreambuf_iterator<char>(file)), {});
  size_t heading = text.find("## A complete example");
  ASSERT_NE(heading, std::string::npos);
  size_t start = text.find("```\n", heading);
  ASSERT_NE(start, std::string::npos);
  // Skips the three backticks and the line end, so the block starts at its first line.
  start += 4;
  size_t end = text.find("```", start);
  ASSERT_NE(end, std::string::npos);
  vasm::Program program = Assemble(text.substr(start, end - start));
  ASSERT_EQ(program.classes.size(), 2u);
  EXPECT_EQ(program.classes[1].record.name, "Game");
  RoundTrip(vasm::WriteClassFile(program, false));
}

// Runs the command-line entry point on files in a scratch folder owned by the fixture.
class VasmCommandTest : public test::VmTest {
 protected:
  void SetUp() override {
    test::VmTest::SetUp();
    // With an empty path, every file would land in the working directory.
    ASSERT_FALSE(folder_.empty());
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  vorlax::testing::TempFolder scratch_{"vorlax-vasm"};
  // folder_ is initialised from scratch_, so it must stay declared after it, because members start
  // in declaration order.
  const std::filesystem::path folder_{scratch_.path()};
};

TEST_F(VasmCommandTest, AssemblesDisassemblesAndWritesTraceFiles) {
  std::ofstream(Path("game.vasm")) << ".class Game\n.file \"g.src\"\n.method \"boot()V\" static script\n  .line 1 \"x\"\n  end\n.end\n";
  // Without -o, the output takes the input's name with .zcl, in the same folder.
  EXPECT_EQ(vasm::RunVasm({Path("game.vasm")}), 0);
  std::string zcl = Read("game.zcl");
  ASSERT_FALSE(zcl.empty());

  // -d disassembles to the -o path. Assembling that listing must reproduce the first file byte for
  // byte.
  EXPECT_EQ(vasm::RunVasm({"-d", Path("game.zcl"), "-o", Path("back.vasm")}), 0);
  EXPECT_EQ(vasm::RunVasm({Path("back.vasm"), "-o", Path("again.zcl")}), 0);
  EXPECT_EQ(Read("again.zcl"), zcl);

  // --trace writes the trace next to the output, named after the class, and leaves the class file
  // smaller.
  EXPECT_EQ(vasm::RunVasm({"--trace", "-o", Path("t.zcl"), Path("game.vasm")}), 0);
  EXPECT_EQ(Read("Game.trace"), "$g.src\r\n#1#0#x\r\n%\r\n");
  EXPECT_LT(Read("t.zcl").size(), zcl.size());

  std::ofstream(Path("bad.vasm")) << ".class Bad\n.method \"m()V\"\n  nope\n.end\n";
  // A failed assembly returns 1 and writes no output file.
  EXPECT_EQ(vasm::RunVasm({Path("bad.vasm")}), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("bad.zcl")));
  // A missing input, no arguments at all, and -d on a source text each return 1.
  EXPECT_EQ(vasm::RunVasm({Path("missing.vasm")}), 1);
  EXPECT_EQ(vasm::RunVasm({}), 1);
  EXPECT_EQ(vasm::RunVasm({"-d", Path("game.vasm")}), 1);  // not a class file
}

}  // namespace
}  // namespace vorlax
