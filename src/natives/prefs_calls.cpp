// The INIPrefs calls of group 60000: the scripts' own INI documents by
// handle, and prefsQuickRead. Arguments are popped in the order listed; a
// bad handle is reported and the call does nothing further (calls with a
// result push none or 0 in its place).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_manager.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "prefs/ini_text.h"
#include "prefs/prefs_table.h"
#include "prefs/quick_read.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// None as nullptr, for the document's text arguments.
const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Every handler reaches the document table through here; a call without services, or a host that
// set no table, yields null, and the handlers then behave as for a bad handle.
PrefsTable* Table(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->prefs_documents : nullptr;
}

// The document of a handle, or null after the report.
PrefsDocument* Document(NativeCall& call, int32_t handle) {
  PrefsTable* table = Table(call);
  // A missing table counts as an unknown handle, so it gets the same report as a handle the table
  // has never given out.
  PrefsHandleCheck check = table ? table->Check(handle) : PrefsHandleCheck::kUnknown;
  if (check == PrefsHandleCheck::kUnknown) {
    call.Error("Referencing unknown INIPrefs internal object %d", handle);
    return nullptr;
  }
  // A handle the table still knows but reports as empty gets its own message, separate from an
  // unknown one.
  if (check == PrefsHandleCheck::kEmpty) {
    call.Error("Referencing null INIPrefs internal object %d", handle);
    return nullptr;
  }
  // The table cannot be null here, because a null table was already turned into kUnknown above.
  return table->Find(handle);
}

void Create(NativeCall& call) {
  PrefsTable* table = Table(call);
  // Pushes the new document's handle, or 0 when there is no table.
  call.PushInt(table ? table->Create() : 0);
}

void Load(NativeCall& call) {
  // The source is the last argument and is popped as a raw Value because it may be a file name
  // string or an asset id; the handle comes after it.
  Value source = call.Pop();
  PrefsDocument* document = Document(call, call.PopInt());
  if (!document) return;
  if (source.type == STRING_TYPE) {
    // A string payload of 0 is not read as text; the document is given an empty name instead.
    document->LoadFile(source.payload == 0 ? std::string() : std::string(call.StringText(source.payload)));
    return;
  }
  NativeServices* services = call.services();
  // A source that is not a string is taken as an asset id; missing services, no asset manager or
  // an unknown id loads nothing and reports nothing.
  LoadedAsset* asset = services && services->assets ? services->assets->Get(source.payload) : nullptr;
  if (asset) document->LoadMemory(std::string_view(reinterpret_cast<const char*>(asset->bytes()), asset->size));
}

void Close(NativeCall& call) {
  if (PrefsDocument* document = Document(call, call.PopInt())) document->Close();
}

void LastError(NativeCall& call) {
  PrefsDocument* document = Document(call, call.PopInt());
  // After a bad handle is reported, 0 is pushed so the call still leaves exactly one result.
  call.PushInt(document ? static_cast<int32_t>(document->LastError()) : 0);
}

void SelectSection(NativeCall& call) {
  std::optional<std::string> path = call.PopOptionalString();
  // An absent path is passed on as an empty path; the same holds for MakeSection and
  // DeleteSection.
  if (PrefsDocument* document = Document(call, call.PopInt())) document->SelectSection(path ? path->c_str() : "");
}

void MakeSection(NativeCall& call) {
  std::optional<std::string> path = call.PopOptionalString();
  if (PrefsDocument* document = Document(call, call.PopInt())) document->MakeSection(path ? path->c_str() : "");
}

void DeleteSection(NativeCall& call) {
  std::optional<std::string> path = call.PopOptionalString();
  if (PrefsDocument* document = Document(call, call.PopInt())) document->DeleteSection(path ? path->c_str() : "");
}

void Get(NativeCall& call) {
  // The script passes handle, section, key, default and scrambled flag, so they are popped in
  // reverse from the flag back to the handle.
  int32_t scrambled = call.PopInt();
  std::optional<std::string> default_value = call.PopOptionalString();
  std::optional<std::string> key = call.PopOptionalString();
  std::optional<std::string> section = call.PopOptionalString();
  PrefsDocument* document = Document(call, call.PopInt());
  if (!document) {
    // A bad handle still pushes one result, none, which keeps the stack balanced for the script.
    call.PushOptionalString(std::nullopt);
    return;
  }
  // The flag is set on the document before every Get and Set, so each call chooses scrambling for
  // itself instead of relying on an earlier call.
  document->SetScrambled(scrambled != 0);
  // OrNull passes each absent text argument to the document as a null pointer rather than an empty
  // string.
  call.PushOptionalString(document->Get(OrNull(section), OrNull(key), OrNull(default_value)));
}

void Set(NativeCall& call) {
  int32_t scrambled = call.PopInt();
  std::optional<std::string> value = call.PopOptionalString();
  std::optional<std::string> key = call.PopOptionalString();
  std::optional<std::string> section = call.PopOptionalString();
  PrefsDocument* document = Document(call, call.PopInt());
  if (!document) return;
  document->SetScrambled(scrambled != 0);
  document->Set(OrNull(section), OrNull(key), OrNull(value));
}

void NextLine(NativeCall& call) {
  PrefsDocument* document = Document(call, call.PopInt());
  // Pushes none both for a bad handle and for whatever none the document itself returns.
  call.PushOptionalString(document ? document->NextLine() : std::nullopt);
}

void AddRawLine(NativeCall& call) {
  std::optional<std::string> text = call.PopOptionalString();
  if (PrefsDocument* document = Document(call, call.PopInt()))
    document->AddRawLine(nullptr, text ? text->c_str() : "");
}

void Save(NativeCall& call) {
  if (PrefsDocument* document = Document(call, call.PopInt())) document->Save();
}

void Delete(NativeCall& call) {
  // Deletion bypasses Document, so the only report here is "Deleting unknown", given both when
  // there is no table and when the table refuses the handle.
  int32_t handle = call.PopInt();
  PrefsTable* table = Table(call);
  if (!table || !table->Delete(handle)) call.Error("Deleting unknown INIPrefs internal object %d", handle);
}

void LoadText(NativeCall& call) {
  std::optional<std::string> text = call.PopOptionalString();
  // Unlike Load, this parses text supplied by the script; none loads as empty text.
  if (PrefsDocument* document = Document(call, call.PopInt())) document->LoadMemory(text ? *text : std::string());
}

void Text(NativeCall& call) {
  PrefsDocument* document = Document(call, call.PopInt());
  // A bad handle pushes an empty string, not none.
  call.PushString(document ? document->ToText() : std::string());
}

void NewEmpty(NativeCall& call) {
  if (PrefsDocument* document = Document(call, call.PopInt())) document->NewEmpty();
}

void QuickReadCall(NativeCall& call) {
  // The type is the last argument and decides what comes before it: 2 for an integer, 3 for a
  // float, 4 for a string. Each case then pops fallback, key and text, so the script passes text,
  // key, fallback, type.
  int32_t type = call.PopInt();
  switch (type) {
    case 2: {
      int32_t fallback = call.PopInt();
      std::optional<std::string> key = call.PopOptionalString();
      std::optional<std::string> text = call.PopOptionalString();
      // A missing key or text counts as not found, so the fallback is pushed.
      std::optional<std::string> found = key && text ? QuickReadValue(*text, *key) : std::nullopt;
      call.PushInt(found ? ReadDecimal(*found) : fallback);
      return;
    }
    case 3: {
      float fallback = call.PopFloat();
      std::optional<std::string> key = call.PopOptionalString();
      std::optional<std::string> text = call.PopOptionalString();
      std::optional<std::string> found = key && text ? QuickReadValue(*text, *key) : std::nullopt;
      call.PushFloat(found ? ReadFloatNumber(*found) : fallback);
      return;
    }
    case 4: {
      std::optional<std::string> fallback = call.PopOptionalString();
      std::optional<std::string> key = call.PopOptionalString();
      std::optional<std::string> text = call.PopOptionalString();
      std::optional<std::string> found = key && text ? QuickReadValue(*text, *key) : std::nullopt;
      // The string case pushes either the found text or the fallback, and the fallback may itself
      // be none.
      call.PushOptionalString(found ? found : fallback);
      return;
    }
    default:
      // Any other type pops no further arguments and pushes no result.
      call.Error("Illegal basic type %d on call to prefsQuickRead()", type);
  }
}

void SectionMap(NativeCall& call) {
  // The fallback is popped as a raw Value, so a failed lookup can return whatever type the script
  // supplied.
  Value fallback = call.Pop();
  std::optional<std::string> path = call.PopOptionalString();
  PrefsDocument* document = Document(call, call.PopInt());
  // SelectSection also changes the document's current section, so a successful call leaves that
  // section selected afterwards.
  if (!document || document->SelectSection(path ? path->c_str() : "") != PrefsError::kOk) {
    call.Push(fallback);
    return;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  // Only direct children of the selected section that are keys are gathered, in their stored
  // order; nested sections and other kinds of node are skipped.
  for (const std::unique_ptr<PrefsNode>& child : document->CurrentSection()->children) {
    if (child->kind == PrefsNodeKind::kKey) entries.emplace_back(child->name, child->value);
  }
  // The pairs become a string array keyed by text, each entry a key's name mapped to its value.
  call.Push(Value{STRING_ARRAY_TYPE, call.NewTextKeyedStrings(entries)});
}

// Only these ids are registered by this table; the gaps (60042, 60043, 60047, 60048) get no
// handler from it.
constexpr NativeCallEntry kPrefsCalls[] = {
    {60029, Create},      {60030, Load},     {60031, Close},     {60032, LastError},
    {60033, SelectSection}, {60034, MakeSection}, {60035, DeleteSection}, {60036, Get},
    {60037, Set},         {60038, NextLine}, {60039, AddRawLine}, {60040, Save},
    {60041, Delete},      {60044, LoadText}, {60045, Text},      {60046, NewEmpty},
    {60049, QuickReadCall}, {60050, SectionMap},
};

}  // namespace

// The returned span points into the static array, so it stays valid for the whole run.
NativeCallTable PrefsCalls() { return kPrefsCalls; }

}  // namespace vorlax
