// Helpers of the object, collector and class table tests: a method runner
// and a frame source that record what they are asked, and a fixture with a
// fresh folder of class files, assembled from vasm text, that the class
// table reads through the asset stream.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "support/temp_folder.h"
#include "vasm/vasm.h"
#include "vm/class_table.h"
#include "vm/method_runner.h"
#include "vm_test_support.h"

namespace vorlax::test {

// Records what the class and object layers ask of the interpreter.
class FakeRunner : public MethodRunner {
 public:
  struct Run {
    int32_t class_handle;
    int32_t me;
    int32_t code;
    bool operator==(const Run&) const = default;
  };
  struct Kill {
    int32_t object;
    int32_t spared_id;
    int32_t spared_thread;
    bool operator==(const Kill&) const = default;
  };

  bool MethodRunning() const override { return running_class != 0; }
  int32_t RunningClass() const override { return running_class; }
  void CallNested(int32_t class_handle, int32_t me, int32_t code) override {
    calls.push_back({class_handle, me, code});
    if (on_call) on_call(calls.back());
  }
  int32_t StartThread(int32_t class_handle, int32_t me, int32_t code) override {
    starts.push_back({class_handle, me, code});
    if (on_start) on_start(starts.back());
    return threads_yield ? next_thread++ : 0;
  }
  void KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread) override {
    kills.push_back({object, spared_id, spared_thread});
    if (on_kill) on_kill(kills.back());
  }
  void TraceCall(std::string_view method_name) override { traced.emplace_back(method_name); }

  // The class of the method "now running"; 0: none runs.
  int32_t running_class = 0;
  // Started threads yield in their first run (and so get handles).
  bool threads_yield = true;
  int32_t next_thread = 5000001;
  std::function<void(const Run&)> on_call;
  std::function<void(const Run&)> on_start;
  std::function<void(const Kill&)> on_kill;
  std::vector<Run> calls;
  std::vector<Run> starts;
  std::vector<Kill> kills;
  std::vector<std::string> traced;
};

// The frames of the script threads, as a list of local Values.
class FakeFrames : public FrameRootSource {
 public:
  void MarkFrames(VmState& vm) override {
    for (const Value& local : locals)
      if (local.payload != 0) vm.MarkValue(local, "methods");
  }
  std::vector<Value> locals;
};

// A fresh folder of class files read in local-assets mode, and a fake
// runner installed in the machine.
class ClassFileTest : public VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    ASSERT_FALSE(folder_.empty());
    assets_.SetPackMode(false);
    assets_.SetSearchPath(folder_.string());
    vm.classes.assets = &assets_;
    vm.runner = &runner;
    vm.frame_roots = &frames;
  }

  // The class file that the source assembles to (empty on errors).
  std::vector<uint8_t> AssembleBytes(const std::string& file, const std::string& source) {
    vasm::Program program;
    std::vector<vasm::Diagnostic> diagnostics;
    bool assembled = vasm::Assemble(source, file + ".vasm", program, diagnostics);
    for (const vasm::Diagnostic& d : diagnostics) ADD_FAILURE() << d.Text();
    return assembled ? vasm::WriteClassFile(program, false) : std::vector<uint8_t>{};
  }
  // Assembles the source and writes it as "<file>.zcl".
  void Assemble(const std::string& file, const std::string& source) {
    WriteFile(file + ".zcl", AssembleBytes(file, source));
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  void RemoveClassFile(const std::string& file) { std::filesystem::remove(folder_ / (file + ".zcl")); }

  // Assembles the source as "<name>.zcl" and loads the class.
  int32_t Load(const std::string& name, const std::string& source) {
    Assemble(name, source);
    return vm.classes.FindOrLoadClass(name, true);
  }

  // The first reference entry of that type and name; for methods, members
  // and statics `own` picks entries the class defines itself (classI 1) or
  // entries naming another class.
  int32_t Entry(int32_t handle, uint32_t type, const std::string& name, bool own = true) {
    ClassRecord& record = Class(handle);
    for (int32_t k = 1; k <= record.RefCount(); ++k) {
      const RefEntry& ref = record.refs[static_cast<size_t>(k)];
      const char* text = record.String(ref.nameI);
      bool owner_matters = type != REF_CLASS && type != REF_STRING;
      if (ref.type == type && (!owner_matters || (ref.classI == 1) == own) && text && name == text) return k;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  // The code index of a method the class defines.
  int32_t Code(int32_t handle, const std::string& name) {
    return Class(handle).refs[static_cast<size_t>(Entry(handle, REF_METHOD, name))].dataI;
  }

  ClassRecord& Class(int32_t handle) {
    ClassRecord* record = vm.classes.Find(handle);
    if (!record) throw std::runtime_error("no class " + std::to_string(handle));
    return *record;
  }
  ObjectRecord& Object(int32_t handle) {
    ObjectRecord* object = vm.object_store.FindObject(handle);
    if (!object) throw std::runtime_error("no object " + std::to_string(handle));
    return *object;
  }

  vorlax::testing::TempFolder scratch_{"vorlax-classes"};
  const std::filesystem::path folder_{scratch_.path()};
  AssetManager assets_;
  FakeRunner runner;
  FakeFrames frames;
};

}  // namespace vorlax::test
