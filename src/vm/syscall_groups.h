// The thirteen library groups of native calls, in their registration order.
// Each library registers its own calls: the engine hands the registration
// operations of the libraries it is built with to RegisterAllSyscalls; a
// group whose library is missing registers only the ids that are empty by
// definition.
#pragma once
#include "vm/syscall_registry.h"

namespace vorlax {

// One library's registration operation.
using SyscallLibrary = void (*)(SyscallRegistry& registry);

// The libraries' registration operations; null for a library not built.
struct SyscallLibraries {
  SyscallLibrary files = nullptr;       // 20000..
  SyscallLibrary system_prefs = nullptr;// 60000.. (system and INI preferences)
  SyscallLibrary user_debug = nullptr;  // 120000..
  SyscallLibrary strings = nullptr;     // 140000..
  SyscallLibrary time = nullptr;        // 150000..
  SyscallLibrary assets = nullptr;      // 160000..
  SyscallLibrary maths = nullptr;       // 110000..
  SyscallLibrary sprites = nullptr;     // 30000..
  SyscallLibrary input = nullptr;       // 40000..
  SyscallLibrary window = nullptr;      // 90000..
  SyscallLibrary drawing = nullptr;     // 100000..
  SyscallLibrary sound = nullptr;       // 80000..
  SyscallLibrary tile_maps = nullptr;   // 180000..
};

// The groups, each registering its library's calls (when given) and the ids
// of the group that do nothing.
void RegisterFileSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterSystemSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterUserDebugSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterStringSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterTimeSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterAssetSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterMathSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterSpriteSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterInputSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterWindowSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterDrawingSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterSoundSyscalls(SyscallRegistry& registry, SyscallLibrary library);
void RegisterTileMapSyscalls(SyscallRegistry& registry, SyscallLibrary library);

// The thirteen groups in their fixed order with the libraries given.
void RegisterAllSyscalls(SyscallRegistry& registry, const SyscallLibraries& libraries);

}  // namespace vorlax
