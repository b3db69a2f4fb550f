// Opcodes of the script machine, generated from opcodes.def, and the decoder
// of one instruction that the tools, the reader and the tracer share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlax {

enum Opcode : uint8_t {
#define VORLAX_OPCODE(value, id, mnemonic, operand, trace, trace_operand, origin) OP_##id = value,
#include "vm/opcodes.def"
#undef VORLAX_OPCODE
};

enum class OperandKind : uint8_t {
  kNONE,
  kU8,
  kI32,
  kF32,
  kREL32,
  kSTRING,
  kCLASS,
  kMETHOD,
  kMODE_METHOD,
  kMEMBER,
  kSTATIC,
  kLOCAL,
  kTYPE,
  kSYSCALL,
  kHANDLER,
  kSTRING_HANDLE,
};

// What a trace text's number is read from.
enum class TraceOperand : uint8_t { kNONE, kWORD, kBYTE, kFLOAT };

// Operand bytes after the opcode byte: 0, 1, 4 or 5.
constexpr int OperandSize(OperandKind kind) {
  switch (kind) {
    case OperandKind::kNONE: return 0;
    case OperandKind::kU8: return 1;
    case OperandKind::kMODE_METHOD: return 5;
    default: return 4;
  }
}

struct OpcodeInfo {
  bool defined = false;
  const char* mnemonic = nullptr;
  OperandKind operand = OperandKind::kNONE;
  const char* trace = nullptr;
  TraceOperand trace_operand = TraceOperand::kNONE;
  // Written only by the machine itself (rewritten native calls, constant
  // string handles); never valid in a class file.
  bool vm_only = false;
};

// The entry of an opcode byte; `defined` is false for illegal opcodes.
const OpcodeInfo& GetOpcodeInfo(uint8_t opcode);
// The opcode with this mnemonic, or -1.
int FindOpcode(std::string_view mnemonic);

// The word count of a mem, svar or var operand: 1 when the whole operand is
// below 0x10000, else bits 16..23.
constexpr int OperandWordCount(uint32_t operand) {
  return operand < 0x10000 ? 1 : static_cast<int>((operand >> 16) & 0xFF);
}
// The reference or slot index of a mem, svar or var operand.
constexpr int32_t OperandIndex(uint32_t operand) { return static_cast<int32_t>(operand & 0xFFFF); }

// One instruction decoded from a code block.
struct Instruction {
  uint32_t offset = 0;  // of the opcode byte
  uint8_t opcode = 0;
  uint32_t length = 1;  // opcode byte and operand
  // The 4-byte operand (or the byte of a U8 operand); for MODE_METHOD the
  // method ref, with the mode in `mode`.
  uint32_t operand = 0;
  uint8_t mode = 0;
};

enum class DecodeResult {
  kOk,
  kIllegal,    // the byte is not an opcode
  kTruncated,  // the operand runs past the end of the code
};

// Decodes the instruction at `offset` (which must be below size); never
// reads outside code[0..size).
DecodeResult DecodeInstruction(const uint8_t* code, size_t size, size_t offset, Instruction& out);

}  // namespace vorlax
