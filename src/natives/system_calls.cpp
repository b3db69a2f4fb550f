// Group 60000: the system library. Clocks and frame timing, the collector's
// pacing, memory size, script-raised errors and debugger messages, running
// commands and opening documents, environment variables, the clipboard,
// settings one value at a time, the exit callback and the engine's own
// settings. The INIPrefs calls of the group live in prefs_calls.cpp; the
// group's table joins them.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "platform/clipboard.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "prefs/one_setting.h"
#include "scriptlib/system_values.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

EngineCalls* Engine(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->engine : nullptr;
}

void SetFrameRate(NativeCall& call) {
  const int32_t rate = call.PopTyped(INT32);
  if (EngineCalls* engine = Engine(call)) engine->SetFrameRate(rate);
}

void GetTime(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? static_cast<int32_t>(engine->MillisecondsNow()) : 0);
}

void Collector(NativeCall& call) { call.SetCollectorSetting(call.PopInt()); }

void SystemInfo(NativeCall& call) { call.PushInt(SystemInfoValue(call.PopInt(), PhysicalMemoryBytes())); }

void ReservedTwoStrings(NativeCall& call) {
  call.PopString();
  call.PopString();
  call.PushString("");
}

void RaiseError(NativeCall& call) {
  const std::string text = call.PopString();
  // The script's text as it stands, never as a format.
  call.Error("%s", text.c_str());
}

void DebugMessage(NativeCall& call) {
  const std::string text = call.PopString();
  LogPlain("%s", text.c_str());
}

// Success of an opened document, as the shell reports it (above 32).
constexpr int32_t kDocumentOpened = 42;
// The shell's "file not found".
constexpr int32_t kDocumentNotOpened = 2;

// Mode 1 runs the command line through the command interpreter and waits;
// mode 2 starts a program directly (no interpreter reads the text); mode 3
// asks the desktop to open a document, again without a command line.
void Run(NativeCall& call) {
  const std::string command = call.PopString();
  const int32_t mode = call.PopInt();
  switch (mode) {
    case 1:
      call.PushInt(RunCommandLine(command));
      return;
    case 2:
      call.PushInt(StartProcess(command) ? 0 : 1);
      return;
    case 3:
      call.PushInt(OpenDocument(command) ? kDocumentOpened : kDocumentNotOpened);
      return;
    default:
      call.PushInt(1);
  }
}

void GetEnv(NativeCall& call) {
  const std::string name = call.PopString();
  call.PushString(GetEnvironmentVariable(name).value_or(""));
}

// Settings one value at a time: a file (or none for the user settings),
// section, key, value or default, and whether the values are scrambled.
void WritePref(NativeCall& call) {
  const int32_t scrambled = call.PopInt();
  const std::optional<std::string> value = call.PopOptionalString();
  const std::optional<std::string> key = call.PopOptionalString();
  const std::optional<std::string> section = call.PopOptionalString();
  const std::optional<std::string> file = call.PopOptionalString();
  NativeServices* services = call.services();
  if (!services || !services->user_settings) return;
  WriteOneSetting(*services->user_settings, OneSetting{file, section.value_or(""), key, scrambled != 0}, value);
}

void ReadPref(NativeCall& call) {
  const int32_t scrambled = call.PopInt();
  const std::optional<std::string> default_value = call.PopOptionalString();
  const std::optional<std::string> key = call.PopOptionalString();
  const std::optional<std::string> section = call.PopOptionalString();
  const std::optional<std::string> file = call.PopOptionalString();
  NativeServices* services = call.services();
  if (!services || !services->user_settings) {
    call.PushOptionalString(default_value);
    return;
  }
  call.PushOptionalString(ReadOneSetting(*services->user_settings,
                                          OneSetting{file, section.value_or(""), key, scrambled != 0}, default_value));
}

void Clipboard(NativeCall& call) {
  const std::string text = call.PopString();
  const int32_t mode = call.PopInt();
  if (mode == 1) {
    platform::SetClipboardText(text);
    return;
  }
  call.PushString(platform::ClipboardText());
}

void SetExitCallback(NativeCall& call) {
  const std::string method = call.PopString();
  const int32_t handle = call.PopInt();
  if (NativeServices* services = call.services()) {
    services->library.exit_method = method;
    services->library.exit_handle = handle;
  }
}

void GetFrameTime(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? static_cast<int32_t>(engine->MillisecondsNow() - engine->FrameClock()) : 0);
}

void GetSpareTime(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? static_cast<int32_t>(engine->LastSleepTime()) : 0);
}

void ReservedOneInt(NativeCall& call) {
  call.PopInt();
  call.PushInt(0);
}

void SetEngineValue(NativeCall& call) {
  const Value value = call.Pop();
  const int32_t which = call.PopInt();
  EngineCalls* engine = Engine(call);
  if (!engine) return;
  if (which == 1) engine->SetFullScreenHotKey(value.payload);
  if (which == 2) engine->SetQuitConfirmationText(value.payload ? std::string(call.StringText(value.payload)) : "");
}

// Consumes the arguments its mode takes and does nothing with them.
void ReservedByMode(NativeCall& call) {
  const int32_t mode = call.PopInt();
  for (ReservedArgument argument : ReservedArgumentsOfMode(mode)) {
    if (argument == ReservedArgument::kString) {
      call.PopString();
    } else {
      call.PopInt();
    }
  }
}

void Suspend(NativeCall& call) {
  if (EngineCalls* engine = Engine(call)) engine->Suspend();
}

constexpr NativeCallEntry kSystemCalls[] = {
    {60001, SetFrameRate},   {60002, GetTime},      {60003, Collector},       {60004, SystemInfo},
    {60005, ReservedTwoStrings}, {60010, RaiseError}, {60011, DebugMessage},  {60012, Run},
    {60013, GetEnv},         {60017, WritePref},    {60018, ReadPref},        {60020, Clipboard},
    {60028, SetExitCallback}, {60042, GetFrameTime}, {60043, GetSpareTime},   {60047, ReservedOneInt},
    {60048, SetEngineValue}, {60051, ReservedByMode}, {60052, Suspend},
};

}  // namespace

NativeCallTable SystemCalls() {
  static const std::vector<NativeCallEntry> calls = [] {
    std::vector<NativeCallEntry> all;
    for (NativeCallTable part : {NativeCallTable(kSystemCalls), PrefsCalls()})
      all.insert(all.end(), part.begin(), part.end());
    // One table in id order, the INIPrefs calls among the others.
    std::sort(all.begin(), all.end(),
              [](const NativeCallEntry& a, const NativeCallEntry& b) { return a.id < b.id; });
    return all;
  }();
  return calls;
}

}  // namespace vorlax
