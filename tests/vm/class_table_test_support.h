// Helpers of the object, collector and class table tests: a writer of class
// files in the engine's format, a method runner and a frame source that
// record what they are asked, and a fixture with a fresh folder of class
// files that the class table reads through the asset stream.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "vm/class_table.h"
#include "vm/method_runner.h"
#include "vm_test_support.h"

namespace vorlax::test {

// Builds one class record. Reference entry 1 and string 1 name the class.
class ClassBuilder {
 public:
  explicit ClassBuilder(const std::string& name) { ClassRef(name); }

  int32_t String(const std::string& text) {
    for (size_t k = 0; k < strings_.size(); ++k)
      if (strings_[k] == text) return static_cast<int32_t>(k) + 1;
    strings_.push_back(text);
    return static_cast<int32_t>(strings_.size());
  }
  int32_t Ref(uint32_t type, uint32_t flags, int32_t class_entry, const std::string& name, int32_t data) {
    refs_.push_back(RefEntry{type, flags, class_entry, String(name), 0, data, 0, 0, 0});
    return static_cast<int32_t>(refs_.size());
  }
  // A Class entry (the first one names the class itself).
  int32_t ClassRef(const std::string& name) {
    for (size_t k = 0; k < refs_.size(); ++k)
      if (refs_[k].type == REF_CLASS && strings_[static_cast<size_t>(refs_[k].nameI) - 1] == name)
        return static_cast<int32_t>(k) + 1;
    return Ref(REF_CLASS, 0, 0, name, 0);
  }
  ClassBuilder& Parent(const std::string& name) {
    frameworks_.insert(frameworks_.begin(), ClassRef(name));
    return *this;
  }
  ClassBuilder& Autoload(const std::string& name) {
    autoloads_.push_back(String(name));
    return *this;
  }
  // A member of this class with its default; returns its Member entry.
  int32_t Member(const std::string& name, Value initial) {
    members_.push_back(initial);
    return Ref(REF_MEMBER, 0, 1, name, static_cast<int32_t>(members_.size()));
  }
  // Members without entries (padding up to a count).
  void MoreMembers(int count) {
    for (int k = 0; k < count; ++k) members_.push_back(Value{INT32, 0});
  }
  int32_t Static(const std::string& name, Value initial) {
    statics_.push_back(initial);
    return Ref(REF_STATIC, VAR_STATIC, 1, name, static_cast<int32_t>(statics_.size()));
  }
  // A method defined here: a code entry with a local block (or none when
  // bodiless) and its Method entry. Returns the Method entry.
  int32_t Method(const std::string& name, uint32_t flags = 0, bool body = true, int32_t locals = 0) {
    int32_t local_offset = kNoLocalBlock;
    if (body) {
      local_offset = static_cast<int32_t>(local_data_.size() * 4);
      local_data_.push_back(locals);
      local_data_.push_back(0);
      for (int32_t k = 0; k < locals; ++k) local_data_.push_back(static_cast<int32_t>(INT32));
    }
    code_entries_.push_back({static_cast<int32_t>(code_.size()), local_offset});
    code_.push_back(static_cast<uint8_t>(code_entries_.size()));
    return Ref(REF_METHOD, flags, 1, name, static_cast<int32_t>(code_entries_.size()));
  }
  // A Method entry naming a method of another class (by its Class entry).
  int32_t MethodOf(const std::string& class_name, const std::string& name, uint32_t flags = 0) {
    return Ref(REF_METHOD, flags, ClassRef(class_name), name, 0);
  }
  int32_t MemberOf(const std::string& class_name, const std::string& name) {
    return Ref(REF_MEMBER, 0, ClassRef(class_name), name, 0);
  }
  int32_t StaticOf(const std::string& class_name, const std::string& name) {
    return Ref(REF_STATIC, VAR_STATIC, ClassRef(class_name), name, 0);
  }
  RefEntry& RefAt(int32_t entry) { return refs_[static_cast<size_t>(entry) - 1]; }

  std::string Bytes() const {
    std::string out;
    auto word = [&out](uint32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); };
    auto table = [&](const std::vector<int32_t>& words) {
      word(static_cast<uint32_t>(words.size()));
      for (int32_t w : words) word(static_cast<uint32_t>(w));
    };
    auto values = [&](const std::vector<Value>& list) {
      word(static_cast<uint32_t>(list.size()));
      for (const Value& v : list) {
        word(v.type);
        word(static_cast<uint32_t>(v.payload));
      }
    };
    word(kClassMarker);
    for (int k = 0; k < kClassHeaderWords; ++k) word(0);
    table(frameworks_);
    word(kClassMarker);
    table(autoloads_);
    word(kClassMarker);
    values(members_);
    word(kClassMarker);
    values(statics_);
    word(kClassMarker);
    word(static_cast<uint32_t>(code_entries_.size()));
    for (const auto& entry : code_entries_) {
      word(static_cast<uint32_t>(entry.first));
      word(static_cast<uint32_t>(entry.second));
    }
    word(kClassMarker);
    word(static_cast<uint32_t>(local_data_.size() * 4));
    for (int32_t w : local_data_) word(static_cast<uint32_t>(w));
    word(kClassMarker);
    word(static_cast<uint32_t>(refs_.size()));
    for (const RefEntry& ref : refs_) {
      for (int32_t w : {static_cast<int32_t>(ref.type), static_cast<int32_t>(ref.flags), ref.classI, ref.nameI,
                        ref.fixupR, ref.dataI, 0})
        word(static_cast<uint32_t>(w));
    }
    word(kClassMarker);
    std::string data;
    std::vector<int32_t> offsets;
    for (const std::string& text : strings_) {
      offsets.push_back(static_cast<int32_t>(data.size()));
      data += text;
      data.push_back('\0');
    }
    table(offsets);
    word(kClassMarker);
    word(static_cast<uint32_t>(data.size()));
    out += data;
    word(kClassMarker);
    word(static_cast<uint32_t>(code_.size()));
    out.append(code_.begin(), code_.end());
    word(kClassMarker);  // no debug text
    word(kClassMarker);
    return out;
  }

 private:
  std::vector<std::string> strings_;
  std::vector<RefEntry> refs_;
  std::vector<int32_t> frameworks_;
  std::vector<int32_t> autoloads_;
  std::vector<Value> members_;
  std::vector<Value> statics_;
  std::vector<std::pair<int32_t, int32_t>> code_entries_;
  std::vector<int32_t> local_data_;
  std::vector<uint8_t> code_;
};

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
  void TraceCall(const std::string& method_name) override { traced.push_back(method_name); }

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
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlax-classes-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(::mkdtemp(buffer.data()), nullptr);
    folder_ = buffer.data();
    assets_.SetPackMode(false);
    assets_.SetSearchPath(folder_.string());
    vm.classes.assets = &assets_;
    vm.runner = &runner;
    vm.frame_roots = &frames;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    VmTest::TearDown();
  }

  // Writes "<file>.zcl" holding the records in order.
  void WriteClassFile(const std::string& file, const std::vector<const ClassBuilder*>& records) {
    std::string bytes;
    for (const ClassBuilder* record : records) bytes += record->Bytes();
    std::ofstream out(folder_ / (file + ".zcl"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  void WriteClass(const ClassBuilder& record, const std::string& file) { WriteClassFile(file, {&record}); }
  void RemoveClassFile(const std::string& file) { std::filesystem::remove(folder_ / (file + ".zcl")); }

  // Writes the class to its own file and loads it.
  int32_t Load(const ClassBuilder& record, const std::string& name) {
    WriteClass(record, name);
    return vm.classes.FindOrLoadClass(name, true);
  }
  ClassRecord& Class(int32_t handle) {
    ClassRecord* record = vm.classes.Find(handle);
    if (!record) throw std::runtime_error("no class " + std::to_string(handle));
    return *record;
  }
  CVorlaObject& Object(int32_t handle) {
    CVorlaObject* object = vm.object_store.FindObject(handle);
    if (!object) throw std::runtime_error("no object " + std::to_string(handle));
    return *object;
  }

  std::filesystem::path folder_;
  AssetManager assets_;
  FakeRunner runner;
  FakeFrames frames;
};

}  // namespace vorlax::test
