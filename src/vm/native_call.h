// What a native call handler sees of the script machine: typed pops and
// pushes on the operand stack, strings, array and object handles, thread
// starts and the error routine. Handlers get this narrow view, never the
// interpreter, so that the 260 calls of the libraries cannot reach into
// frames, the opcode table or the scheduler.
//
// Arguments are popped last one first; results are pushed in order (a call
// that returns nothing pushes nothing).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <utility>

#include "text/format.h"
#include "vm/value.h"

namespace vorlax {

struct ArrayRecord;
struct ObjectRecord;
class VmState;
struct NativeServices;

class NativeCall {
 public:
  explicit NativeCall(VmState& vm);
  NativeCall(const NativeCall&) = delete;
  NativeCall& operator=(const NativeCall&) = delete;

  // --- Arguments, with the operand stack's messages ("Stack underflow",
  // "Popped wrong type %s, expected %s").
  Value Pop();
  int32_t PopPayload();
  int32_t PopTyped(ValueType expected);
  int32_t PopInt();
  // The payload's bits read as a float, whatever the type.
  float PopFloat();
  // An object handle: non-zero handles must be OBJECT or ANY.
  int32_t PopObject();
  // The text of a popped CHAR[]; handle 0 gives the fallback.
  std::string PopString(const char* fallback = "");
  // A string argument that may be none: handle 0 gives nullopt. A non-zero
  // handle of another type is reported and still read as a string.
  std::optional<std::string> PopOptionalString();
  // As PopOptionalString, but the value's type is not checked: for the
  // calls whose arguments are taken as they are.
  std::optional<std::string> PopOptionalStringUnchecked();

  // --- Results.
  void Push(const Value& value);
  void PushInt(int32_t n);
  void PushFloat(float f);
  void PushAny(int32_t x);
  // A new string holding the text.
  void PushString(std::string_view text);
  // A new string holding the text, or CHAR[] handle 0 for none.
  void PushOptionalString(const std::optional<std::string>& text);
  // A new array with bounds 1..count filled from data (see OperandStack).
  void PushNewArray(ValueType element_type, const void* data, int32_t count);

  // --- Handles. Each lookup reports a bad handle with the machine's own
  // message and gives null (or an empty text).
  ArrayRecord* Array(int32_t handle);
  // The characters of a string handle up to its first 0 ("Array %d is not
  // a string" for other arrays). Valid until the array changes.
  std::string_view StringText(int32_t handle);
  // A new string's handle (0 after "Can't dim array").
  int32_t NewString(std::string_view text);
  ObjectRecord* Object(int32_t handle);
  // A new one-dimensional array of strings keyed by text, holding each
  // value under its key in the order given (a key met again keeps its first
  // value). Its handle, or 0 when it cannot be made.
  int32_t NewTextKeyedStrings(std::span<const std::pair<std::string, std::string>> entries);

  // --- The machine's own array edits, with their messages (constant
  // strings, bounds, growth), for calls that change arrays in place.
  // A new zeroed one-dimensional array, or 0 after "Can't dim array".
  int32_t NewArray(ValueType element_type, int32_t lower, int32_t upper);
  void DeleteArray(int32_t handle);
  // Removes the first element (the lower bound stays; the rest move down
  // one index without being copied).
  void DeleteLower(ArrayRecord& array);
  // Removes the elements a..b (either order, clipped; never a string's 0).
  void DeleteRange(ArrayRecord& array, int32_t a, int32_t b);
  // Inserts the source's elements (without a string's 0) before element i.
  void InsertArray(ArrayRecord& array, int32_t i, ArrayRecord& source);
  // Appends the source string's characters to the target string.
  void AppendString(ArrayRecord& target, ArrayRecord& source);

  // --- Running script code. Starts a script thread on code entry `code`
  // of `class_handle` with receiver `me` (0 for a static method); returns
  // its handle, or 0 when it ended in its first run or nothing can run.
  int32_t StartThread(int32_t class_handle, int32_t me, int32_t code);
  // The collector's pacing: -1 collects now, any other value becomes the
  // per-frame setting.
  void SetCollectorSetting(int32_t setting);

  // --- What lies outside the machine (the engine's window, input, assets);
  // null when nothing was installed (tests of the machine alone).
  NativeServices* services() const;

  // --- Reporting, through the script error routine and the log.
  void Error(const char* format, ...) VORLAX_PRINTF(2, 3);
  void Warning(const char* format, ...) VORLAX_PRINTF(2, 3);

 private:
  VmState& vm_;
};

}  // namespace vorlax
