// String constants and string building, the two formatters and the native
// call instructions.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "messages/messages.h"
#include "vm/interpreter.h"
#include "vm/ops_format_util.h"
#include "vm/ops_string_util.h"

namespace vorlax {
namespace {

// format_string's result holds at most 4096 characters with its terminator,
// format_string2's at most 4079 characters.
constexpr size_t kFormatStringChars = 4095;
constexpr size_t kFormatString2Chars = 4079;
constexpr int32_t kFormatStringArguments = 20;
constexpr int32_t kFormatString2Arguments = 9;

void PushNullString(Interpreter& in) { in.stack.Push(STRING_TYPE, 0); }

// The record of a string operand after the operand check and the look-up;
// null after a message.
ArrayRecord* StringOperand(Interpreter& in, const Value& value) {
  if (!CheckStringOperand(value)) return nullptr;
  return LookupString(in.vm.arrays, value.payload);
}

// --- Constants.

void ExecutePushString(Interpreter& in) {
  int32_t index = in.FetchWord();
  const char* text = in.vm.classes.StringAt(in.current_class(), index);
  if (!text) {
    PushNullString(in);
    return;
  }
  in.stack.PushString(text);
}

// The first execution makes the constant string once and rewrites the
// instruction to push that string's handle from then on. The string is
// constant (scripts cannot modify it) and locked (the collector keeps it).
void ExecutePushConstString(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t index = in.FetchWord();
  const char* text = in.vm.classes.StringAt(in.current_class(), index);
  int32_t handle = text ? in.vm.arrays.CreateConstString(text) : 0;
  if (!handle) {
    PushNullString(in);
    return;
  }
  in.vm.arrays.LockArray(handle, true);
  in.stack.Push(STRING_TYPE, handle);
  opcode[0] = OP_PUSH_STRING_HANDLE;
  std::memcpy(opcode + 1, &handle, sizeof handle);
}

// The operand was written by push_const_string; it is still checked, so that
// a damaged code block cannot hand out a foreign or dead handle.
void ExecutePushStringHandle(Interpreter& in) {
  int32_t handle = in.FetchWord();
  ArrayRecord* array = in.vm.arrays.LookupArray(handle);
  if (!array) {
    PushNullString(in);
    return;
  }
  if (!array->is_const || !array->is_string()) {
    FatalError("Array handle %d was deleted", handle);
    PushNullString(in);
    return;
  }
  in.stack.Push(STRING_TYPE, handle);
}

// --- Building strings.

void ExecuteAddStr(Interpreter& in) {
  Value t = in.stack.Pop();
  Value s = in.stack.Pop();
  ArrayRecord* first = StringOperand(in, s);
  ArrayRecord* second = first ? StringOperand(in, t) : nullptr;
  int32_t result = second ? in.vm.arrays.ConcatStrings(*first, *second) : 0;
  in.stack.Push(STRING_TYPE, result);
}

void ExecuteAddChr(Interpreter& in) {
  Value v = in.stack.Pop();
  Value s = in.stack.Pop();
  ArrayRecord* first = StringOperand(in, s);
  int32_t result = 0;
  if (first && v.type == STRING_TYPE) {
    if (ArrayRecord* second = LookupString(in.vm.arrays, v.payload))
      result = in.vm.arrays.ConcatStrings(*first, *second);
  } else if (first) {
    result = in.vm.arrays.AppendChar(*first, v.payload);
  }
  in.stack.Push(STRING_TYPE, result);
}

void ExecuteStrcat(Interpreter& in) {
  Value t = in.stack.Pop();
  Value s = in.stack.Pop();
  ArrayRecord* target = StringOperand(in, s);
  ArrayRecord* source = target ? StringOperand(in, t) : nullptr;
  if (source) in.vm.arrays.AppendString(*target, *source);
}

void ExecuteStrlen(Interpreter& in) {
  Value s = in.stack.Pop();
  if (!IsArrayType(s.type)) {
    FatalError("Calling array operator on type %s", TypeName(s.type));
    in.stack.PushInt(0);
    return;
  }
  ArrayRecord* array = in.vm.arrays.LookupArray(s.payload);
  in.stack.PushInt(array ? in.vm.arrays.StringLength(*array) : 0);
}

void ExecuteStreq(Interpreter& in) {
  Value t = in.stack.Pop();
  Value s = in.stack.Pop();
  if (!CheckStringOperand(s) || !CheckStringOperand(t)) {
    in.stack.PushInt(0);
    return;
  }
  if (s.payload == 0 || t.payload == 0) {
    in.stack.PushInt(s.payload == 0 && t.payload == 0);
    return;
  }
  ArrayRecord* first = LookupString(in.vm.arrays, s.payload);
  ArrayRecord* second = first ? LookupString(in.vm.arrays, t.payload) : nullptr;
  in.stack.PushInt(second && StringChars(*first) == StringChars(*second));
}

// --- Formatting.

// The arguments of a formatter: `count` Values popped, the last pushed first,
// so that the deepest is argument 1. Only the first `most` are kept; a count
// beyond the stack's depth is reported and takes what there is. The texts
// point into live strings and stay valid until an array is changed.
struct FormatArguments {
  std::array<FormatArgument, kFormatStringArguments> list{};
  size_t size = 0;
  std::span<const FormatArgument> view() const { return std::span<const FormatArgument>(list.data(), size); }
};

FormatArgument ToFormatArgument(Interpreter& in, const Value& value) {
  FormatArgument arg;
  arg.word = value.payload;
  if (value.type == STRING_TYPE) {
    arg.kind = FormatArgument::kText;
    arg.text = value.payload == 0 ? std::string_view("(null)") : StringHandleChars(in.vm.arrays, value.payload);
  } else {
    arg.kind = value.type == FLOAT ? FormatArgument::kFloat : FormatArgument::kWord;
  }
  return arg;
}

void PopFormatArguments(Interpreter& in, int32_t count, int32_t most, FormatArguments& args) {
  if (count < 0) count = 0;
  if (count > in.stack.depth()) {
    FatalError("Stack underflow");
    count = in.stack.depth();
  }
  args.size = static_cast<size_t>(count < most ? count : most);
  for (int32_t k = count - 1; k >= 0; --k) {
    Value value = in.stack.Pop();
    if (k < most) args.list[static_cast<size_t>(k)] = ToFormatArgument(in, value);
  }
}

void ExecuteFormatString(Interpreter& in) {
  int32_t format = in.stack.PopPayload();
  int32_t count = in.stack.PopPayload();
  FormatArguments args;
  PopFormatArguments(in, count, kFormatStringArguments, args);
  std::string_view text = StringHandleChars(in.vm.arrays, format);
  in.stack.PushString(FormatWords(text, args.view(), kFormatStringChars));
}

void ExecuteFormatString2(Interpreter& in) {
  int32_t pattern = in.stack.PopPayload();
  int32_t count = in.stack.PopPayload();
  FormatArguments args;
  PopFormatArguments(in, count, kFormatString2Arguments, args);
  std::string_view text = StringHandleChars(in.vm.arrays, pattern);
  in.stack.PushString(SubstituteArguments(text, args.view(), kFormatString2Chars));
}

}  // namespace

void RegisterStringOps(Interpreter& in) {
  in.SetOpcode(OP_PUSH_STRING, ExecutePushString);
  in.SetOpcode(OP_PUSH_CONST_STRING, ExecutePushConstString);
  in.SetOpcode(OP_PUSH_STRING_HANDLE, ExecutePushStringHandle);
  in.SetOpcode(OP_ADD_STR, ExecuteAddStr);
  in.SetOpcode(OP_ADD_CHR, ExecuteAddChr);
  in.SetOpcode(OP_STRCAT, ExecuteStrcat);
  in.SetOpcode(OP_STRLEN, ExecuteStrlen);
  in.SetOpcode(OP_STREQ, ExecuteStreq);
  in.SetOpcode(OP_FORMAT_STRING, ExecuteFormatString);
  in.SetOpcode(OP_FORMAT_STRING2, ExecuteFormatString2);
}

}  // namespace vorlax
