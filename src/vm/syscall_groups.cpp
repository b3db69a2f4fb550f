/*
 * Fills a syscall registry group by group: each group function hands its list of do-nothing ids
 * and its library's registration operation to one shared helper, and RegisterAllSyscalls calls the
 * thirteen groups in a fixed sequence. Because the registry keeps the first handler given for an
 * id, both the sequence of groups and the order inside a group decide which handler an id ends up
 * with, and they also fix each handler's index.
 */
#include "vm/syscall_groups.h"

#include <initializer_list>

namespace vorlax {
namespace {

// The empty ids come first, so that they stay empty whatever the library
// registers (the first registration of an id is the one kept).
void RegisterGroup(SyscallRegistry& registry, SyscallLibrary library, std::initializer_list<SyscallId> empty_ids) {
  // Each empty id takes the next registry index in list order, before any of the library's own
  // ids.
  for (SyscallId id : empty_ids) registry.RegisterSyscall(id, EmptySyscall);
  // A null library is skipped, so a group with no library and no empty ids adds nothing at all.
  if (library) library(registry);
}

}  // namespace

void RegisterFileSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

// 60008, 60009 and 60016 have always been calls that do nothing.
void RegisterSystemSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  // On a registry that already holds n handlers, these three take indices n, n+1 and n+2, whatever
  // the library then adds.
  RegisterGroup(registry, library, {60008, 60009, 60016});
}

void RegisterUserDebugSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {120004});
}

void RegisterStringSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {});
}

void RegisterTimeSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

void RegisterAssetSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

void RegisterMathSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

void RegisterSpriteSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {});
}

void RegisterInputSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

void RegisterWindowSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {});
}

void RegisterDrawingSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {});
}

void RegisterSoundSyscalls(SyscallRegistry& registry, SyscallLibrary library) { RegisterGroup(registry, library, {}); }

void RegisterTileMapSyscalls(SyscallRegistry& registry, SyscallLibrary library) {
  RegisterGroup(registry, library, {180002, 180003, 180004, 180005, 180006});
}

// Should two groups' libraries register the same id, the earlier group's handler is the one kept,
// since later registrations are ignored.
void RegisterAllSyscalls(SyscallRegistry& registry, const SyscallLibraries& libraries) {
  RegisterFileSyscalls(registry, libraries.files);
  RegisterSystemSyscalls(registry, libraries.system_prefs);
  RegisterUserDebugSyscalls(registry, libraries.user_debug);
  RegisterStringSyscalls(registry, libraries.strings);
  RegisterTimeSyscalls(registry, libraries.time);
  RegisterAssetSyscalls(registry, libraries.assets);
  RegisterMathSyscalls(registry, libraries.maths);
  RegisterSpriteSyscalls(registry, libraries.sprites);
  RegisterInputSyscalls(registry, libraries.input);
  RegisterWindowSyscalls(registry, libraries.window);
  RegisterDrawingSyscalls(registry, libraries.drawing);
  RegisterSoundSyscalls(registry, libraries.sound);
  RegisterTileMapSyscalls(registry, libraries.tile_maps);
}

// Every member of a default SyscallLibraries is null, so on a fresh registry this registers nine
// EmptySyscall entries, indices 0 to 8: 60008, 60009, 60016, 120004 and 180002 to 180006.
void RegisterAllSyscalls(SyscallRegistry& registry) { RegisterAllSyscalls(registry, SyscallLibraries{}); }

}  // namespace vorlax
