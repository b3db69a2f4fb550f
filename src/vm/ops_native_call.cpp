// The native call instructions: syscall and fsyscall look their id up once
// and rewrite themselves into fast_syscall and fast_fsyscall, which carry
// the handler's index in the registry. Handlers receive a NativeCall, the
// machine's narrow view for them.
#include <cstring>

#include "messages/messages.h"
#include "vm/interpreter.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

void CallHandler(Interpreter& in, SyscallHandler handler) {
  NativeCall call(in.vm);
  handler(call);
}

// The first execution looks the id up and rewrites the instruction to its
// fast form carrying the handler's index; an unknown id leaves it as it is.
template <Opcode kFastForm>
void ExecuteSyscall(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t id = in.FetchWord();
  int32_t index = in.syscalls.FindSyscall(id);
  SyscallHandler handler = in.syscalls.HandlerAt(index);
  if (!handler) return;
  opcode[0] = kFastForm;
  std::memcpy(opcode + 1, &index, sizeof index);
  CallHandler(in, handler);
}

// The index in rewritten code is checked before use: the machine writes
// these opcodes, but a class file could hold them too.
void ExecuteFastSyscall(Interpreter& in) {
  int32_t index = in.FetchWord();
  SyscallHandler handler = in.syscalls.HandlerAt(index);
  if (!handler) {
    FatalError("Illegal syscall: %d\n", index);
    return;
  }
  CallHandler(in, handler);
}

}  // namespace

void RegisterNativeCallOps(Interpreter& in) {
  in.SetOpcode(OP_SYSCALL, ExecuteSyscall<OP_FAST_SYSCALL>);
  in.SetOpcode(OP_FSYSCALL, ExecuteSyscall<OP_FAST_FSYSCALL>);
  in.SetOpcode(OP_FAST_SYSCALL, ExecuteFastSyscall);
  in.SetOpcode(OP_FAST_FSYSCALL, ExecuteFastSyscall);
}

}  // namespace vorlax
