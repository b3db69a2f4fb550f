/*
 * Keeps handlers in a vector indexed by registration order, with an id-to-index map that both
 * registration and lookup consult.
 */
#include "vm/syscall_registry.h"

#include "messages/messages.h"

namespace vorlax {

void SyscallRegistry::RegisterSyscall(SyscallId id, SyscallHandler handler) {
  // A null handler or a repeated id leaves both containers unchanged, so existing indices never
  // shift.
  if (!handler || index_.count(id) != 0) return;
  index_.emplace(id, static_cast<int32_t>(handlers_.size()));
  handlers_.push_back(Entry{id, handler});
}

int32_t SyscallRegistry::FindSyscall(SyscallId id) const {
  auto found = index_.find(id);
  if (found == index_.end()) {
    FatalError("Illegal syscall: %d\n", id);
    return -1;
  }
  return found->second;
}

void EmptySyscall(NativeCall&) {}

}  // namespace vorlax
