// The script machine as the engine sees it: the machine's state and its
// interpreter in one owner, with the steps that start the game (the boot
// class's boot script), end it (its unboot script) and take the machine down.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/interpreter.h"
#include "vm/vm_state.h"

namespace vorlax {

class DebugHooks;

// The descriptors the machine looks for in the boot class.
inline constexpr char kBootWithParameters[] = "boot(C[[)V";
inline constexpr char kBootWithoutParameters[] = "boot()V";
inline constexpr char kUnbootName[] = "unboot()V";
// The class booted when none is named.
inline constexpr char kDefaultBootClass[] = "Main";
// The byte that separates the words of the boot parameter text (start-up
// turns the blanks of the command line into it).
inline constexpr char kParameterSeparator = '\xFF';

class VirtualMachine {
 public:
  VirtualMachine();
  VirtualMachine(const VirtualMachine&) = delete;
  VirtualMachine& operator=(const VirtualMachine&) = delete;

  // Constructed in this order: the interpreter works on the state.
  VmState state;
  Interpreter interpreter;

  // Prepares the interpreter; `debugger` is the debugger's hooks (null without).
  void InitVM(DebugHooks* debugger);
  // Starts the boot script of class `name` ("Main" when absent) with the
  // words of `parameters` as its parameter list. The boot thread's handle,
  // 0 when the boot script already ended, -1 when no boot script was found.
  int32_t BootVM(std::optional<std::string_view> name, std::optional<std::string_view> parameters);
  // Runs the boot class's unboot script until it first yields or ends; runs
  // nothing after a script error (the error flag is returned then).
  int32_t UnbootVM();
  // Starts method `descriptor` of class `name` (or of its nearest ancestor
  // that has one) as a static script. The thread's handle, 0 when it ended
  // at once or was refused, -1 when the class or method was not found.
  int32_t StartStaticByName(const std::string& name, const std::string& descriptor);
  // Empties the pattern cache and forgets the boot class.
  void ShutdownVM();

  // The class booted by BootVM; empty before boot and after shutdown.
  const std::string& boot_class_name() const { return boot_class_name_; }

  // The parameter words of a boot parameter text: split at the separator
  // byte, runs of separators giving no empty words.
  static std::vector<std::string> SplitParameters(std::string_view text);

 private:
  // A new CHAR[][] array with bounds 1..n holding the words as strings.
  int32_t CreateParameterList(const std::vector<std::string>& words);

  std::string boot_class_name_;
};

}  // namespace vorlax
