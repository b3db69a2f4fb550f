// The one opcode list: numbering, mnemonics, operands and the decoder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vm/opcodes.h"

namespace vorlax {
namespace {

// Numbers 0 through 205 are defined except the twelve listed gaps, 194 opcodes in all, and every
// number from 206 to 255 is undefined; a new opcode above 205 or in a gap means changing this set
// or the bound.
TEST(OpcodeListTest, IllegalNumbersAreExactlyTheGapsOfTheTable) {
  const std::set<int> gaps = {22, 34, 35, 36, 37, 38, 39, 78, 79, 90, 95, 130};
  for (int op = 0; op < 256; ++op) {
    bool expected = op <= 205 && !gaps.count(op);
    // All 256 byte values are asked about, so GetOpcodeInfo must return an entry for any byte,
    // defined or not; the streamed number names the failing opcode.
    EXPECT_EQ(GetOpcodeInfo(static_cast<uint8_t>(op)).defined, expected) << op;
  }
}

TEST(OpcodeListTest, MnemonicsAreUniqueAndFindTheirOpcode) {
  std::set<std::string> seen;
  for (int op = 0; op < 256; ++op) {
    const OpcodeInfo& info = GetOpcodeInfo(static_cast<uint8_t>(op));
    if (!info.defined) continue;
    // insert reports false on a repeat, so two opcodes sharing a mnemonic fail here, and the round
    // trip through FindOpcode proves each mnemonic leads back to its own number.
    EXPECT_TRUE(seen.insert(info.mnemonic).second) << info.mnemonic;
    EXPECT_EQ(FindOpcode(info.mnemonic), op);
  }
  EXPECT_EQ(FindOpcode("push_local[]"), -1);  // trace texts are not mnemonics
  // Unknown text, the empty text included, gives -1 rather than some valid number.
  EXPECT_EQ(FindOpcode(""), -1);
}

// Each row pins one entry's operand kind, trace text, traced operand and vm_only flag; several
// rows are entries whose operand kind and trace differ, such as class_name with kind kNONE but a
// trace that prints a word, and define_goto and gotothread, which share a trace text but not an
// operand kind.
TEST(OpcodeListTest, EntriesCarryOperandTraceTextAndOrigin) {
  struct Case {
    int op;
    OperandKind operand;
    const char* trace;
    TraceOperand trace_operand;
    bool vm_only;
  };
  const Case cases[] = {
      {OP_NOP, OperandKind::kNONE, "nop", TraceOperand::kNONE, false},
      {OP_JUMP, OperandKind::kREL32, "jump %d", TraceOperand::kWORD, false},
      {OP_PUSH_INT8, OperandKind::kU8, "push_int8 #%d", TraceOperand::kBYTE, false},
      {OP_PUSH_FLOAT, OperandKind::kF32, "push_float #%f", TraceOperand::kFLOAT, false},
      {OP_PUSH_ME_IDX, OperandKind::kMEMBER, "push_me1 @%d", TraceOperand::kWORD, false},
      {OP_POP_STATIC_IDX, OperandKind::kSTATIC, "pop_static[]", TraceOperand::kNONE, false},
      {OP_PUSH_LOCAL_KEY, OperandKind::kLOCAL, "push_local[\"\"] %d", TraceOperand::kWORD, false},
      {OP_START_ME, OperandKind::kMODE_METHOD, "start_me @%d", TraceOperand::kWORD, false},
      {OP_CLASS_NAME, OperandKind::kNONE, "class_name @%d", TraceOperand::kWORD, false},
      {OP_DEFINE_GOTO, OperandKind::kREL32, "gotothread @%d", TraceOperand::kWORD, false},
      {OP_GOTOTHREAD, OperandKind::kNONE, "gotothread @%d", TraceOperand::kWORD, false},
      {OP_SYSCALL, OperandKind::kSYSCALL, "syscall", TraceOperand::kNONE, false},
      {OP_FAST_SYSCALL, OperandKind::kHANDLER, "fast_syscall", TraceOperand::kNONE, true},
      {OP_FAST_FSYSCALL, OperandKind::kHANDLER, "fast_fsyscall", TraceOperand::kNONE, true},
      {OP_PUSH_CONST_STRING, OperandKind::kSTRING, "push_const_string #%d", TraceOperand::kWORD, false},
      {OP_PUSH_STRING_HANDLE, OperandKind::kSTRING_HANDLE, "push_string_handle #%d", TraceOperand::kWORD, true},
      {OP_EQ_STRUCT, OperandKind::kU8, "eq_struct %d", TraceOperand::kBYTE, false},
      {OP_DELETE_ARRAY, OperandKind::kNONE, "delete array", TraceOperand::kNONE, false},
      {OP_CALL_STATIC_ME, OperandKind::kNONE, "?call_static_me?", TraceOperand::kNONE, false},
      {OP_POPPUSH_ARRAY, OperandKind::kTYPE, "poppush_array", TraceOperand::kNONE, false},
      {OP_FORMAT_STRING2, OperandKind::kNONE, "format_string2", TraceOperand::kNONE, false},
  };
  for (const Case& c : cases) {
    const OpcodeInfo& info = GetOpcodeInfo(static_cast<uint8_t>(c.op));
    SCOPED_TRACE(c.op);
    EXPECT_EQ(info.operand, c.operand);
    EXPECT_STREQ(info.trace, c.trace);
    EXPECT_EQ(info.trace_operand, c.trace_operand);
    EXPECT_EQ(info.vm_only, c.vm_only);
  }
  // A trace text takes a number exactly when the list says what to read it from.
  for (int op = 0; op < 256; ++op) {
    const OpcodeInfo& info = GetOpcodeInfo(static_cast<uint8_t>(op));
    if (!info.defined) continue;
    // Any '%' counts as a number in the text, and every defined entry is checked, so a trace text
    // with a '%' must set trace_operand and one without must leave it kNONE.
    bool has_number = std::string(info.trace).find('%') != std::string::npos;
    EXPECT_EQ(has_number, info.trace_operand != TraceOperand::kNONE) << info.mnemonic;
  }
}

TEST(OpcodeListTest, DecoderReadsOperandsAndNeverPastTheCode) {
  // Three instructions back to back: start_static with mode byte 3 and a four-byte operand read
  // low byte first, so 10 20 00 00 is 0x2010 and the length is 6; then push_int8 at offset 6; then
  // push_int32 at offset 8 with only two of its operand bytes present.
  const uint8_t code[] = {OP_START_STATIC, 3, 0x10, 0x20, 0, 0, OP_PUSH_INT8, 0xFF, OP_PUSH_INT32, 1, 2};
  Instruction instruction;
  ASSERT_EQ(DecodeInstruction(code, sizeof code, 0, instruction), DecodeResult::kOk);
  EXPECT_EQ(instruction.length, 6u);
  EXPECT_EQ(instruction.mode, 3);
  EXPECT_EQ(instruction.operand, 0x2010u);
  ASSERT_EQ(DecodeInstruction(code, sizeof code, 6, instruction), DecodeResult::kOk);
  // The byte 0xFF comes back as 255, so the one-byte operand is not sign-extended.
  EXPECT_EQ(instruction.operand, 255u);
  EXPECT_EQ(instruction.offset, 6u);
  // Running out of bytes gives kTruncated instead of a read beyond the given size.
  EXPECT_EQ(DecodeInstruction(code, sizeof code, 8, instruction), DecodeResult::kTruncated);
  const uint8_t illegal[] = {22};
  // 22 is one of the gaps, so decoding it yields kIllegal.
  EXPECT_EQ(DecodeInstruction(illegal, 1, 0, instruction), DecodeResult::kIllegal);

  // 0x00030004 yields a word count of 3 and an index of 4, and 0xFFFF, with nothing above its low
  // half, still counts as one word.
  EXPECT_EQ(OperandWordCount(0xFFFF), 1);
  EXPECT_EQ(OperandWordCount(0x00030004), 3);
  EXPECT_EQ(OperandWordCount(0x01000004), 0);
  EXPECT_EQ(OperandIndex(0x00030004), 4);
}

}  // namespace
}  // namespace vorlax
