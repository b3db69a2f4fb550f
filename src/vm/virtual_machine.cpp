#include "vm/virtual_machine.h"

#include "vm/debug_hooks.h"
#include "messages/messages.h"
#include "vm/class_table.h"

namespace vorlax {

VirtualMachine::VirtualMachine() : interpreter(state) {}

void VirtualMachine::InitVM(DebugHooks* debugger) {
  interpreter.debugger = debugger;
  state.debug_mode = debugger != nullptr;
  // No diagnostic log file and no profiling until someone asks for them.
  Messages::Instance().dump_line_target = nullptr;
  interpreter.profiler = nullptr;
  interpreter.InitOpcodeTable();
}

std::vector<std::string> VirtualMachine::SplitParameters(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(kParameterSeparator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

int32_t VirtualMachine::CreateParameterList(const std::vector<std::string>& words) {
  const int32_t count = static_cast<int32_t>(words.size());
  int32_t list = state.arrays.CreateArray(NESTED_FLAG | CHAR, 1, count);
  ArrayRecord* array = list ? state.arrays.FindArray(list) : nullptr;
  if (!array) return 0;
  for (int32_t i = 1; i <= count; ++i) {
    int32_t word = state.arrays.CreateString(words[static_cast<size_t>(i - 1)]);
    // Creating a string never moves the list's record.
    state.arrays.SetElement(*array, i, word);
  }
  return list;
}

int32_t VirtualMachine::BootVM(std::optional<std::string_view> name, std::optional<std::string_view> parameters) {
  boot_class_name_ = std::string(name.value_or(kDefaultBootClass));

  std::vector<std::string> words;
  if (parameters) words = SplitParameters(*parameters);
  const Value list{STRING_ARRAY_TYPE, CreateParameterList(words)};
  const int32_t depth = state.stack.depth();
  state.stack.Push(list);

  // A missing class file is reported by the start below.
  state.classes.FindOrLoadClass(boot_class_name_, false);
  int32_t result = StartStaticByName(boot_class_name_, kBootWithParameters);
  if (result == -1) {
    state.stack.Pop();
    result = StartStaticByName(boot_class_name_, kBootWithoutParameters);
  } else if (result == 0 && state.stack.depth() == depth + 1 && state.stack.Peek().type == list.type &&
             state.stack.Peek().payload == list.payload) {
    // The start was refused (a boot script that is not a static script):
    // the list it would have taken must not stay behind on the stack.
    state.stack.Pop();
  }
  return result;
}

int32_t VirtualMachine::StartStaticByName(const std::string& name, const std::string& descriptor) {
  ClassTable& classes = state.classes;
  int32_t handle = classes.FindOrLoadClass(name, true);
  if (handle == 0) {
    FatalError("Can't find class %s", name.c_str());
    return -1;
  }
  // Linking refuses parent cycles; the step bound only guards the walk.
  for (int32_t steps = 0; handle != 0 && steps < classes.entry_count(); ++steps) {
    ClassRecord* record = classes.Find(handle);
    if (!record) break;
    int32_t entry = classes.FindMethodRef(*record, descriptor);
    if (entry != 0) return classes.CallMethod(handle, entry, 0, kModeStart, true, false);
    handle = record->parent;
  }
  return -1;
}

int32_t VirtualMachine::UnbootVM() {
  Messages& messages = Messages::Instance();
  if (messages.error_flag) return 1;
  if (boot_class_name_.empty()) return 0;
  // The unboot script runs without tracing, stepping or breaks.
  if (interpreter.debugger) interpreter.debugger->set_flags(0);
  return StartStaticByName(boot_class_name_, kUnbootName);
}

void VirtualMachine::ShutdownVM() {
  interpreter.regex.FreePatternCache();
  boot_class_name_.clear();
}

}  // namespace vorlax
