/*
 * Builds a 256-entry table of opcode descriptions from the entries of opcodes.def at compile time,
 * and answers lookups by opcode byte or by mnemonic from it. DecodeInstruction reads one opcode
 * byte and then the operand that the table's operand kind calls for: one byte, a mode byte
 * followed by a word, or a single word.
 */
#include "vm/opcodes.h"

#include <array>
#include <cstring>

namespace vorlax {
namespace {

constexpr std::array<OpcodeInfo, 256> BuildTable() {
  std::array<OpcodeInfo, 256> table{};
// Each opcodes.def entry fills the slot at its value, and vm_only is set when its origin token is
// VM; bytes without an entry keep defined false.
#define VORLAX_OPCODE(value, id, mnemonic_text, operand_kind, trace_text, trace_kind, origin) \
  table[value] = OpcodeInfo{true, mnemonic_text, OperandKind::k##operand_kind, trace_text,      \
                            TraceOperand::k##trace_kind, std::string_view(#origin) == "VM"};
#include "vm/opcodes.def"
#undef VORLAX_OPCODE
  return table;
}

constexpr std::array<OpcodeInfo, 256> kOpcodeTable = BuildTable();

// Little-endian: the bytes 01 02 00 00 give 0x201.
uint32_t ReadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

const OpcodeInfo& GetOpcodeInfo(uint8_t opcode) { return kOpcodeTable[opcode]; }

int FindOpcode(std::string_view mnemonic) {
  // A linear search of the table; if two opcodes shared a mnemonic, the lower one would be
  // returned.
  for (int op = 0; op < 256; ++op) {
    const OpcodeInfo& info = kOpcodeTable[op];
    if (info.defined && mnemonic == info.mnemonic) return op;
  }
  return -1;
}

DecodeResult DecodeInstruction(const uint8_t* code, size_t size, size_t offset, Instruction& out) {
  out = Instruction{};
  out.offset = static_cast<uint32_t>(offset);
  out.opcode = code[offset];
  const OpcodeInfo& info = kOpcodeTable[out.opcode];
  if (!info.defined) return DecodeResult::kIllegal;
  size_t operand_size = static_cast<size_t>(OperandSize(info.operand));
  // Because offset is below size, this subtraction cannot wrap; with size 4 and offset 0, an I32
  // operand needs 4 bytes but only 3 remain, so the result is kTruncated.
  if (size - offset - 1 < operand_size) return DecodeResult::kTruncated;
  const uint8_t* p = code + offset + 1;
  out.length = static_cast<uint32_t>(1 + operand_size);
  if (info.operand == OperandKind::kU8) {
    out.operand = p[0];
  } else if (info.operand == OperandKind::kMODE_METHOD) {
    out.mode = p[0];
    out.operand = ReadWord(p + 1);
  } else if (operand_size == 4) {
    out.operand = ReadWord(p);
  }
  return DecodeResult::kOk;
}

}  // namespace vorlax
