#include "natives/native_groups.h"

namespace vorlax {
namespace {

// 60008, 60009 and 60016 have always been calls that do nothing.
constexpr SyscallId kSystemEmpty[] = {60008, 60009, 60016};
constexpr SyscallId kUserDebugEmpty[] = {120004};
constexpr SyscallId kTileMapEmpty[] = {180002, 180003, 180004, 180005, 180006};

// Name, first id, empty ids, call table. A group gains its call table when
// its file in natives/ is written.
constexpr NativeGroup kGroups[] = {
    {"files", 20000, {}, FileCalls},
    {"system and INI preferences", 60000, kSystemEmpty, SystemCalls},
    {"user debug output", 120000, kUserDebugEmpty, nullptr},
    {"strings", 140000, {}, StringCalls},
    {"time", 150000, {}, TimeCalls},
    {"assets", 160000, {}, AssetCalls},
    {"mathematics", 110000, {}, MathCalls},
    {"sprites", 30000, {}, SpriteCalls},
    {"keyboard and mouse input", 40000, {}, InputCalls},
    {"window", 90000, {}, WindowCalls},
    {"drawing", 100000, {}, DrawingCalls},
    {"sound", 80000, {}, SoundCalls},
    {"tile maps", 180000, kTileMapEmpty, TileMapCalls},
};

}  // namespace

std::span<const NativeGroup> NativeGroups() { return kGroups; }

void RegisterNativeGroups(SyscallRegistry& registry, std::span<const NativeGroup> groups) {
  for (const NativeGroup& group : groups) {
    for (SyscallId id : group.empty_ids) registry.RegisterSyscall(id, EmptySyscall);
    if (!group.calls) continue;
    for (const NativeCallEntry& entry : group.calls()) registry.RegisterSyscall(entry.id, entry.handler);
  }
}

void RegisterAllSyscalls(SyscallRegistry& registry) { RegisterNativeGroups(registry, NativeGroups()); }

}  // namespace vorlax
