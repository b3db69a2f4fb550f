// The native call registry: numbered operations of the engine that scripts
// reach through the syscall instructions. A syscall instruction rewrites
// itself at first execution to carry the handler's index in this registry,
// so later executions skip the lookup. The library groups that fill it, in
// their fixed order, are in natives/native_groups.h.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace vorlax {

class NativeCall;

// A handler takes its arguments from the operand stack and pushes its
// results there, through the narrow view of the machine it is given.
using SyscallHandler = void (*)(NativeCall& call);
using SyscallId = int32_t;

class SyscallRegistry {
 public:
  // Keeps the first handler given for an id; a later one is ignored.
  void RegisterSyscall(SyscallId id, SyscallHandler handler);
  // The handler's index (>= 0), or -1 after "Illegal syscall: %d\n".
  int32_t FindSyscall(SyscallId id) const;
  // The handler at an index from FindSyscall; null for any other value
  // (an index in rewritten code is checked before it is used).
  SyscallHandler HandlerAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < handlers_.size() ? handlers_[static_cast<size_t>(index)].handler
                                                                        : nullptr;
  }
  SyscallId IdAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < handlers_.size() ? handlers_[static_cast<size_t>(index)].id : 0;
  }
  bool IsRegistered(SyscallId id) const { return index_.count(id) != 0; }
  size_t size() const { return handlers_.size(); }

 private:
  struct Entry {
    SyscallId id;
    SyscallHandler handler;
  };
  // Handlers in registration order (their index never changes), and the
  // sorted map from id to index.
  std::vector<Entry> handlers_;
  std::map<SyscallId, int32_t> index_;
};

// An empty handler for the ids that are registered but do nothing.
void EmptySyscall(NativeCall& call);

}  // namespace vorlax
