// The library groups of native calls: one table, in the fixed registration
// order, giving each group's name, its block of ids, the ids that stay
// empty and its call table.
//
// A group's calls live in natives/<group>.cpp, which ends with the group's
// call table (as Lua's luaL_Reg lists do) and exports it through a function
// named in the table below. A handler only converts: it pops its arguments
// through NativeCall, calls one subsystem function and pushes the result.
#pragma once
#include <span>

#include "vm/syscall_registry.h"

namespace vorlax {

// One row of a group's call table.
struct NativeCallEntry {
  SyscallId id;
  SyscallHandler handler;
};

// The call table of a group file.
using NativeCallTable = std::span<const NativeCallEntry>;

struct NativeGroup {
  const char* name;
  // The group's ids lie in [first_id, first_id + kNativeGroupSize).
  SyscallId first_id;
  // Ids registered with the empty handler: calling them does nothing.
  std::span<const SyscallId> empty_ids;
  // The group file's table; null while the group is not built.
  NativeCallTable (*calls)();
};

inline constexpr SyscallId kNativeGroupSize = 10000;

// The call tables of the group files, one line a group as each is written.
NativeCallTable StringCalls();   // natives/string_calls.cpp
NativeCallTable TimeCalls();     // natives/time_calls.cpp
NativeCallTable InputCalls();    // natives/input_calls.cpp
NativeCallTable WindowCalls();   // natives/window_calls.cpp
NativeCallTable DrawingCalls();  // natives/drawing_calls.cpp
NativeCallTable SpriteCalls();   // natives/sprite_calls.cpp
NativeCallTable SystemCalls();   // natives/system_calls.cpp
NativeCallTable PrefsCalls();    // natives/prefs_calls.cpp, part of the system group
NativeCallTable MathCalls();     // natives/math_calls.cpp
NativeCallTable TileMapCalls();  // natives/tile_map_calls.cpp
NativeCallTable AssetCalls();    // natives/asset_calls.cpp
NativeCallTable SoundCalls();    // natives/sound_calls.cpp
NativeCallTable FileCalls();     // natives/file_calls.cpp

// The thirteen groups in their registration order.
std::span<const NativeGroup> NativeGroups();

// Registers each group in order: its empty ids first (so that they stay
// empty whatever the call table holds), then its calls one by one.
void RegisterNativeGroups(SyscallRegistry& registry, std::span<const NativeGroup> groups);

// Every group of NativeGroups().
void RegisterAllSyscalls(SyscallRegistry& registry);

}  // namespace vorlax
