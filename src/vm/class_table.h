// The class table: every loaded script class with its handle, loading by
// name through the asset stream, linking to parents, resolution of the
// symbolic references that instructions carry, and the dispatch of method
// calls and script starts (which method of which class runs; the frames
// themselves belong to the interpreter, reached through MethodRunner).
//
// Every check reports through FatalError; when that returns (debug mode
// without a front-end) the operation completes with 0 (a handle, an index or
// a call result) or null.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/class_file.h"
#include "vm/value.h"

namespace vorlax {

class AssetManager;
class AssetSource;
class VmState;

// The last handle the class range allows.
inline constexpr int32_t kClassHandleLimit = 2999999;

// Script start modes of CallMethod: 0 calls; 1, 2 and 3 start a thread (the
// instruction pushes the handle for 2 and waits for the thread for 3).
inline constexpr int32_t kModeCall = 0;
inline constexpr int32_t kModeStart = 1;
inline constexpr int32_t kModeStartPush = 2;
inline constexpr int32_t kModeStartWait = 3;

// Method names the engine itself looks for.
inline constexpr char kConstructorName[] = "_new_()V";
inline constexpr char kDestructorName[] = "_delete_()V";
inline constexpr char kStaticInitialiserName[] = "_static_()V";

// "Private ", "Static ", "Framework ", "Script " for the set flags, in this
// order, or an empty text.
std::string MethodKindText(uint32_t flags);

class ClassTable {
 public:
  explicit ClassTable(VmState& vm);
  ~ClassTable();
  ClassTable(const ClassTable&) = delete;
  ClassTable& operator=(const ClassTable&) = delete;

  // Where class files are read from (the engine's asset manager, in pack or
  // local-assets mode). Without one no class file opens.
  AssetManager* assets = nullptr;

  // --- The table. Entry 0 is reserved; the class in entry i has handle
  // 2000000 + i. The table never shrinks.
  int32_t entry_count() const { return static_cast<int32_t>(entries_.size()); }
  int32_t class_count() const { return entries_.empty() ? 0 : entry_count() - 1; }
  int32_t highest_handle() const { return kClassHandleBase + entry_count() - 1; }
  bool IsClassHandle(int32_t value) const { return value > kClassHandleBase && value <= highest_handle(); }
  // Raises "Class handle %d out of range (%d..%d)"; 0 after the message.
  int32_t ClassIndex(int32_t handle) const;
  // The record of a valid handle, or null without messages.
  ClassRecord* Find(int32_t handle) const {
    return IsClassHandle(handle) ? entries_[static_cast<size_t>(handle - kClassHandleBase)].record.get() : nullptr;
  }
  // The record, or null after ClassIndex's message.
  ClassRecord* Lookup(int32_t handle) const {
    const int32_t index = ClassIndex(handle);
    return index == 0 ? nullptr : entries_[static_cast<size_t>(index)].record.get();
  }
  // "(unknown)" for anything that is not a valid handle; the debugger's
  // variant says "<illegal class>".
  const char* ClassNameOf(int32_t handle) const;
  const char* DebugClassNameOf(int32_t handle) const;
  // The handle of a loaded class (names compare without regard to case), 0.
  int32_t FindClass(const std::string& name) const;
  // True when class `handle` is `ancestor` or has it among its ancestors.
  bool IsFrom(int32_t handle, int32_t ancestor) const;

  // --- Loading.
  int32_t FindOrLoadClass(const std::string& name, bool must_exist);
  // Opens "<name>.zcl"; 0 when it does not open (reported when must_exist).
  int32_t LoadClassFile(const std::string& name, bool must_exist);
  // Reads, registers and links every record of the stream; returns the
  // handle of the class named class_name, or 0.
  int32_t RawLoadClass(AssetSource& source, const std::string& class_name);
  // The same for a class file already in memory (tools and tests).
  int32_t RawLoadClass(ClassFileInput& input, const std::string& class_name);

  // --- Look-ups by name among the entries a class defines itself (classI
  // 1); 0 when none.
  int32_t FindMethodRef(const ClassRecord& record, const std::string& name) const;
  int32_t FindMemberRef(const ClassRecord& record, const std::string& name) const;
  int32_t FindStaticRef(const ClassRecord& record, const std::string& name) const;

  // --- Reference resolution, in the reference table of `record`.
  // The handle of a Class entry (loading the class when needed), or 0.
  int32_t ResolveClassRef(ClassRecord& record, int32_t entry);
  // The owner class's Member entry index for a Member entry, or 0.
  int32_t ResolveMemberRef(ClassRecord& record, int32_t entry);
  // The static a StaticVar entry names, followed by words - 1 further
  // Values for a structure move (the whole run lies inside the owner's
  // statics); null after a failed check.
  Value* ResolveStaticRef(ClassRecord& record, int32_t entry, int32_t words = 1);
  // String k of the class, or null after "String index %d out of range".
  const char* StringAt(const ClassRecord& record, int32_t k) const;

  // --- Calls and starts. Decides which method of which class runs for
  // Method entry `entry` of class `calling_class` and hands it to the method
  // runner: a nested call (mode 0) or a new script thread (modes 1..3).
  // Returns the new thread's handle for a start, 0 otherwise.
  int32_t CallMethod(int32_t calling_class, int32_t entry, int32_t object, int32_t start_mode,
                     bool static_call, bool parent_call);
  // Searches the object's class and then its ancestors for a method with
  // that descriptor and a code index, and starts it on the object as a
  // script thread. False when no class of the chain has one. `thread`
  // receives the new thread's handle (0 when it ended in its first run).
  bool StartMethodOf(int32_t object, const std::string& descriptor, int32_t* thread = nullptr);
  // The same from a class, without receiver.
  bool StartStaticOf(int32_t handle, const std::string& descriptor, int32_t* thread = nullptr);
  // The class of the chain from `handle` up that defines `descriptor` with a
  // code index, and that entry; false when none does.
  bool FindInChain(int32_t handle, const std::string& descriptor, int32_t& found_class,
                   int32_t& found_entry) const;

  // --- The collector's root scan over every class's statics 1..S.
  void MarkClassStatics();

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<ClassRecord> record;
  };

  int32_t LoadRecords(AssetSource* source, ClassFileInput* input, const std::string& class_name);
  // Checks Class entry 1 and enters the record; its handle or 0.
  int32_t Register(std::unique_ptr<ClassRecord> record);
  void Link(ClassRecord& record);
  void BindInheritedMethods(ClassRecord& record);
  void RunStaticInitialiser(ClassRecord& record);
  void LoadAutoloads(ClassRecord& record);
  // The entry of a reference table after the range and type checks, with
  // the messages given; null when a check failed.
  RefEntry* CheckedRef(ClassRecord& record, int32_t entry, uint32_t type, const char* range_message,
                       const char* type_message) const;
  // Method entry `fixup` of `record` when it is a Method entry the class
  // defines itself and is named `name`.
  bool IsMethodEntryNamed(const ClassRecord& record, int32_t fixup, const char* name) const;
  int32_t Dispatch(ClassRecord& target, int32_t entry, int32_t object, int32_t start_mode, bool static_call);

  VmState& vm_;
  std::vector<Entry> entries_;
  // Classes whose linking has begun and not ended: a parent chain that
  // comes back to one of them is a cycle.
  std::vector<int32_t> linking_;
};

}  // namespace vorlax
