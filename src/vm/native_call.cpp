/*
 * Implements each NativeCall operation by handing it to the part of VmState that owns it. Pops and
 * pushes go to the operand stack, strings and arrays to the array store, objects to the object
 * store, thread starts to the installed method runner, and pacing to the collector. Only optional
 * strings, text-keyed string arrays and reporting add logic of their own.
 */
#include "vm/native_call.h"

#include <cstdarg>

#include "messages/messages.h"
#include "vm/ops_string_util.h"
#include "vm/vm_state.h"

namespace vorlax {

NativeCall::NativeCall(VmState& vm) : vm_(vm) {}

Value NativeCall::Pop() { return vm_.stack.Pop(); }
int32_t NativeCall::PopPayload() { return vm_.stack.PopPayload(); }
int32_t NativeCall::PopTyped(ValueType expected) { return vm_.stack.PopTyped(expected); }
int32_t NativeCall::PopInt() { return vm_.stack.PopInt(); }
float NativeCall::PopFloat() { return vm_.stack.PopFloat(); }
int32_t NativeCall::PopObject() { return vm_.stack.PopTyped(OBJECT); }
std::string NativeCall::PopString(const char* fallback) { return vm_.stack.PopString(fallback); }

// Copies the text out, because StringText's view lasts only until the array changes; handle 0
// stands for no string.
std::optional<std::string> NativeCall::PopOptionalString() {
  const int32_t handle = vm_.stack.PopTyped(STRING_TYPE);
  if (handle == 0) return std::nullopt;
  return std::string(StringText(handle));
}

// PopPayload takes the handle whatever the value's type is.
std::optional<std::string> NativeCall::PopOptionalStringUnchecked() {
  const int32_t handle = vm_.stack.PopPayload();
  if (handle == 0) return std::nullopt;
  return std::string(StringText(handle));
}

void NativeCall::Push(const Value& value) { vm_.stack.Push(value); }
void NativeCall::PushInt(int32_t n) { vm_.stack.PushInt(n); }
void NativeCall::PushFloat(float f) { vm_.stack.PushFloat(f); }
void NativeCall::PushAny(int32_t x) { vm_.stack.PushAny(x); }
void NativeCall::PushString(std::string_view text) { vm_.stack.PushString(text); }
void NativeCall::PushOptionalString(const std::optional<std::string>& text) {
  if (text) {
    vm_.stack.PushString(*text);
  } else {
    // None is a STRING_TYPE value with handle 0, which PopOptionalString reads back as nullopt.
    vm_.stack.Push(STRING_TYPE, 0);
  }
}
void NativeCall::PushNewArray(ValueType element_type, const void* data, int32_t count) {
  vm_.stack.PushNewArray(element_type, data, count);
}

NativeServices* NativeCall::services() const { return vm_.native_services; }

ArrayRecord* NativeCall::Array(int32_t handle) { return vm_.arrays.LookupArray(handle); }
std::string_view NativeCall::StringText(int32_t handle) { return StringHandleChars(vm_.arrays, handle); }
int32_t NativeCall::NewString(std::string_view text) { return vm_.arrays.CreateString(text); }
ObjectRecord* NativeCall::Object(int32_t handle) { return vm_.object_store.LookupObject(handle); }

int32_t NativeCall::NewTextKeyedStrings(std::span<const std::pair<std::string, std::string>> entries) {
  // Bounds 1..0 give an array with no elements; a failed creation returns 0 as is.
  int32_t handle = vm_.arrays.CreateArray(STRING_ARRAY_TYPE, 1, 0);
  if (handle == 0) return 0;
  for (const auto& [key, value] : entries) {
    // Looked up again each time: making a string may move the records.
    if (vm_.arrays.TextKeyIndex(*vm_.arrays.FindArray(handle), key) != kMissingKey) continue;
    int32_t text = vm_.arrays.CreateString(value);
    vm_.arrays.SetByTextKey(*vm_.arrays.FindArray(handle), key, text);
  }
  return handle;
}

int32_t NativeCall::NewArray(ValueType element_type, int32_t lower, int32_t upper) {
  return vm_.arrays.CreateArray(element_type, lower, upper);
}
void NativeCall::DeleteArray(int32_t handle) { vm_.arrays.DeleteArray(handle); }
void NativeCall::DeleteLower(ArrayRecord& array) { vm_.arrays.DeleteLower(array); }
void NativeCall::DeleteRange(ArrayRecord& array, int32_t a, int32_t b) { vm_.arrays.DeleteRange(array, a, b); }
void NativeCall::InsertArray(ArrayRecord& array, int32_t i, ArrayRecord& source) {
  vm_.arrays.InsertArray(array, i, source);
}
void NativeCall::AppendString(ArrayRecord& target, ArrayRecord& source) { vm_.arrays.AppendString(target, source); }

int32_t NativeCall::StartThread(int32_t class_handle, int32_t me, int32_t code) {
  // 0 when no runner is installed, the same result as a thread that ended in its first run.
  return vm_.runner ? vm_.runner->StartThread(class_handle, me, code) : 0;
}

void NativeCall::SetCollectorSetting(int32_t setting) { vm_.collector.SetCollectorSetting(setting); }

void NativeCall::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  // The message is formatted first and passed through "%s", so a '%' in the finished text is not
  // read as a directive.
  FatalError("%s", text.c_str());
}

void NativeCall::Warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  // Qualified, because the unqualified name would find this member function instead of the
  // namespace's Warning.
  vorlax::Warning("%s", text.c_str());
}

}  // namespace vorlax
