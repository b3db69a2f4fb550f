// The fixture of the interpreter tests: a fresh machine with its real
// interpreter, class files assembled from vasm text into a scratch folder,
// and helpers to run a method to its end or start it as a script thread.
// What scripts write to the diagnostic output (debugprint, dumps) and the
// errors they raise are recorded by the fixture's message sink.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_table_test_support.h"
#include "vm/interpreter.h"

namespace vorlax::test {

class InterpreterTest : public ClassFileTest {
 protected:
  void SetUp() override {
    ClassFileTest::SetUp();
    // The real interpreter replaces the fakes of the class-table tests.
    vm.runner = &in;
    vm.frame_roots = &in;
    in.millisecond_clock = [this] { return clock_ms; };
  }

  // The code index of `descriptor` in class `handle` or its ancestors; the
  // class that defines it goes to *owner. 0 when none.
  int32_t CodeOf(int32_t handle, const std::string& descriptor, int32_t* owner = nullptr) {
    int32_t found_class = 0;
    int32_t found_entry = 0;
    if (!vm.classes.FindInChain(handle, descriptor, found_class, found_entry)) return 0;
    ClassRecord* record = vm.classes.Find(found_class);
    if (owner) *owner = found_class;
    return record->refs[static_cast<size_t>(found_entry)].dataI;
  }

  // No status of the machine's: the method to call is missing or cannot run.
  static constexpr FrameStatus kNoMethod = static_cast<FrameStatus>(-1);

  // Runs method `descriptor` of class `name` (loaded from "<name>.zcl") on
  // `me` to its end, or to its first yield, in a thread record of the
  // fixture that the scheduler does not know. Arguments must be pushed
  // first. Returns the frame's status; kNoMethod when the method is missing.
  FrameStatus Call(const std::string& name, const std::string& descriptor, int32_t me = 0) {
    int32_t handle = vm.classes.FindOrLoadClass(name, true);
    int32_t owner = 0;
    int32_t code = CodeOf(handle, descriptor, &owner);
    if (code == 0) return kNoMethod;
    thread_ = ScriptThread{};
    thread_.handle = 4999999;  // outside the scheduler's range
    if (!in.Activate(thread_.bottom, owner, me, code)) return kNoMethod;
    FrameStatus status = in.Run(thread_.bottom, thread_);
    in.ReleaseFrame(thread_.bottom);
    return status;
  }

  // Assembles one class named `name` from `source`, then calls its static
  // method "main()V" (declare it `static`).
  FrameStatus RunMain(const std::string& name, const std::string& source) {
    Assemble(name, source);
    return Call(name, "main()V");
  }

  // Starts `descriptor` of class `name` as a static script thread; its
  // handle, or 0 when it ended in its first run.
  int32_t Start(const std::string& name, const std::string& descriptor) {
    int32_t handle = vm.classes.FindOrLoadClass(name, true);
    int32_t owner = 0;
    int32_t code = CodeOf(handle, descriptor, &owner);
    if (code == 0) return -1;
    return in.StartThread(owner, 0, code);
  }

  // One frame tick of the scheduler.
  bool Tick() { return in.threads.ScheduleFrame(); }

  // Everything written to the diagnostic output since the last call.
  std::string Output() {
    std::string text;
    for (const std::string& line : sink.prints) text += line;
    sink.prints.clear();
    return text;
  }

  uint32_t clock_ms = 1000;
  Interpreter in{vm};

 private:
  ScriptThread thread_;
};

}  // namespace vorlax::test
