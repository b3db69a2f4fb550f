// The class table itself, loading by name and the collector's statics scan.
#include "vm/class_table.h"

#include <new>
#include <utility>

#include "assets/asset_source.h"
#include "messages/messages.h"
#include "text/format.h"
#include "text/text_compare.h"
#include "vm/method_runner.h"
#include "vm/vm_state.h"

namespace vorlax {

// Builds the text by appending one word and a trailing space per set flag, so METHOD_STATIC |
// METHOD_SCRIPT gives "Static Script " and no flags give an empty string.
std::string MethodKindText(uint32_t flags) {
  std::string text;
  if (flags & METHOD_PRIVATE) text += "Private ";
  if (flags & METHOD_STATIC) text += "Static ";
  if (flags & METHOD_FRAMEWORK) text += "Framework ";
  if (flags & METHOD_SCRIPT) text += "Script ";
  return text;
}

ClassTable::ClassTable(VmState& vm) : vm_(vm) {}

ClassTable::~ClassTable() = default;

// --- The table ---------------------------------------------------------------

int32_t ClassTable::ClassIndex(int32_t handle) const {
  // Entry 0 is reserved, so kClassHandleBase itself is refused and the first class has
  // kClassHandleBase + 1; with the base of 2000000, handle 2000003 gives index 3.
  if (IsClassHandle(handle)) return handle - kClassHandleBase;
  // Reached only when FatalError returns; 0 is the reserved index, which Lookup treats as failure.
  FatalError("Class handle %d out of range (%d..%d)", handle, kClassHandleBase + 1, highest_handle());
  return 0;
}

const char* ClassTable::ClassNameOf(int32_t handle) const {
  const ClassRecord* record = Find(handle);
  // Find raises no message, so this is usable for printing any value; only the fallback text
  // differs from DebugClassNameOf.
  return record ? record->name.c_str() : "(unknown)";
}

const char* ClassTable::DebugClassNameOf(int32_t handle) const {
  const ClassRecord* record = Find(handle);
  return record ? record->name.c_str() : "<illegal class>";
}

int32_t ClassTable::FindClass(const std::string& name) const {
  // Starts at 1 to skip the reserved entry. Register does not refuse duplicate names, so the
  // lowest index wins when two classes share a name, ignoring case.
  for (size_t i = 1; i < entries_.size(); ++i)
    if (EqualNoCase(entries_[i].name, name)) return kClassHandleBase + static_cast<int32_t>(i);
  // 0 is never a class handle, so callers can test the result as a truth value.
  return 0;
}

bool ClassTable::IsFrom(int32_t handle, int32_t ancestor) const {
  // Linking refuses parent cycles; the bound keeps a damaged chain finite.
  for (int32_t steps = 0; steps < entry_count() && handle != 0; ++steps) {
    // Checked before Find, so a class counts as its own ancestor, and a handle equal to ancestor
    // returns true even without a record.
    if (handle == ancestor) return true;
    const ClassRecord* record = Find(handle);
    if (!record) return false;
    handle = record->parent;
  }
  return false;
}

// --- Loading -------------------------------------------------------------------

int32_t ClassTable::FindOrLoadClass(const std::string& name, bool must_exist) {
  // A loaded class is never read again from its file.
  if (int32_t handle = FindClass(name)) return handle;
  return LoadClassFile(name, must_exist);
}

int32_t ClassTable::LoadClassFile(const std::string& name, bool must_exist) {
  // The extension is added to the full name, so a name with folders keeps them for opening the
  // asset.
  std::string file_name = name + ".zcl";
  std::unique_ptr<AssetSource> source;
  if (assets) {
    source = std::make_unique<AssetSource>(*assets);
    // A failed open counts the same as having no asset manager: both end in the must_exist check
    // below.
    if (!source->Open(file_name)) source.reset();
  }
  if (!source) {
    if (must_exist) FatalError("Class file %s does not exist", name.c_str());
    return 0;
  }
  // The class is named by the file's base name: folders and the extension go.
  size_t slash = file_name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  // Drops the four characters of ".zcl"; "ui/Menu" opens "ui/Menu.zcl" and registers as "Menu".
  base.erase(base.size() - 4);
  return RawLoadClass(*source, base);
}

int32_t ClassTable::RawLoadClass(AssetSource& source, const std::string& class_name) {
  return LoadRecords(&source, nullptr, class_name);
}

int32_t ClassTable::RawLoadClass(ClassFileInput& input, const std::string& class_name) {
  return LoadRecords(nullptr, &input, class_name);
}

int32_t ClassTable::LoadRecords(AssetSource* source, ClassFileInput* input, const std::string& class_name) {
  // Creates the reserved entry 0 on the first load, so that entry i has handle kClassHandleBase +
  // i.
  if (entries_.empty()) entries_.push_back(Entry{});

  // Read and register every record first: a class may name a parent later
  // in the same file, and autoloads run only once all are registered.
  std::vector<ClassRecord*> read;
  int32_t wanted = 0;
  for (;;) {
    // nothrow new lets an exhausted heap report through FatalError instead of throwing; the break
    // then stops reading.
    std::unique_ptr<ClassRecord> record(new (std::nothrow) ClassRecord);
    if (!record) {
      FatalError("Out of system memory in RawLoadClass(%s)\n", class_name.c_str());
      break;
    }
    ClassReadStatus status = source ? ReadClassRecord(*source, *record) : ReadClassRecord(*input, *record);
    // A damaged record ends the file: what follows it cannot be trusted.
    if (status != ClassReadStatus::kRecord) break;
    ClassRecord* entered = record.get();
    int32_t handle = Register(std::move(record));
    // On refusal the record was freed inside Register, so `entered` is used only after a
    // successful registration.
    if (handle == 0) continue;
    read.push_back(entered);
    // Only the first record whose name matches, ignoring case, is returned; the others in the file
    // stay registered and reachable by FindClass.
    if (wanted == 0 && EqualNoCase(entered->name, class_name)) wanted = handle;
  }
  // The stream's data is released before any static initialiser or autoload runs, since both may
  // open other class files.
  if (source) source->ReleaseData();

  // Works in file order, one record at a time, so an earlier record's initialiser and autoloads
  // run before a later record is linked.
  for (ClassRecord* record : read) {
    Link(*record);
    RunStaticInitialiser(*record);
    LoadAutoloads(*record);
  }
  // The file's other classes remain registered even when the named one is absent.
  if (wanted == 0) FatalError("Class %s not found in class file", class_name.c_str());
  return wanted;
}

int32_t ClassTable::Register(std::unique_ptr<ClassRecord> record) {
  // Reference entries are numbered from 1, so a record needs at least one for entry 1 to hold its
  // own Class entry.
  const int32_t refs = record->RefCount();
  if (refs < 1) {
    FatalError("Class ref %d out of range (%d..%d)\n", 1, 0, refs);
    return 0;
  }
  if (record->refs[1].type != REF_CLASS || !record->RefName(1)) {
    FatalError("Class ref %d does not contains a valid Class\n", 1);
    return 0;
  }
  // Computed before the push, so it is the handle of the entry about to be added; 64 bits keep the
  // sum from wrapping before the limit test.
  int64_t handle = static_cast<int64_t>(kClassHandleBase) + entry_count();
  if (handle > kClassHandleLimit) {
    FatalError("Class handle %d overflow (%d..%d)", static_cast<int32_t>(handle), kClassHandleBase,
               kClassHandleLimit);
    return 0;
  }
  // The class takes its name from Class entry 1, not from the file name it was requested by.
  record->name = record->RefName(1);
  record->handle = static_cast<int32_t>(handle);
  Entry entry;
  entry.name = record->name;
  entry.record = std::move(record);
  entries_.push_back(std::move(entry));
  return static_cast<int32_t>(handle);
}

void ClassTable::RunStaticInitialiser(ClassRecord& record) {
  // Only a class that defines "_static_()V" itself starts one; a class without its own never
  // reruns a parent's.
  if (FindMethodRef(record, kStaticInitialiserName) == 0) return;
  // Runs as a script thread, not a nested call; StartStaticOf searches from this class upward for
  // an entry with code, and the thread handle is discarded.
  StartStaticOf(record.handle, kStaticInitialiserName);
}

void ClassTable::LoadAutoloads(ClassRecord& record) {
  // Copied first: loading may run scripts, but never changes this list.
  std::vector<int32_t> autoloads = record.autoloads;
  for (int32_t string_index : autoloads) {
    const char* name = StringAt(record, string_index);
    // Loading is required (must_exist), and an autoload that is already loaded costs only the
    // FindClass scan; an index StringAt refuses is skipped after its message.
    if (name) FindOrLoadClass(name, true);
  }
}

// --- Look-ups by name -----------------------------------------------------------

namespace {

int32_t FindOwnRef(const ClassRecord& record, uint32_t type, const std::string& name) {
  // The reference table is indexed 1..RefCount; slot 0 is never read.
  for (int32_t k = 1; k <= record.RefCount(); ++k) {
    const RefEntry& ref = record.refs[static_cast<size_t>(k)];
    // classI 1 is the class's own Class entry, so only entries the class defines itself match,
    // never references to other classes.
    if (ref.type != type || ref.classI != 1) continue;
    const char* text = record.String(ref.nameI);
    // Case-sensitive and first match wins, unlike FindClass, which ignores case.
    if (text && name == text) return k;
  }
  return 0;
}

}  // namespace

int32_t ClassTable::FindMethodRef(const ClassRecord& record, const std::string& name) const {
  return FindOwnRef(record, REF_METHOD, name);
}

int32_t ClassTable::FindMemberRef(const ClassRecord& record, const std::string& name) const {
  return FindOwnRef(record, REF_MEMBER, name);
}

int32_t ClassTable::FindStaticRef(const ClassRecord& record, const std::string& name) const {
  return FindOwnRef(record, REF_STATIC, name);
}

const char* ClassTable::StringAt(const ClassRecord& record, int32_t k) const {
  const char* text = record.String(k);
  // FatalError may return, so callers must still handle the null.
  if (!text) FatalError("String index %d out of range (%d..%d)\n", k, 1, record.StringCount());
  return text;
}

// --- Collector roots -----------------------------------------------------------

void ClassTable::MarkClassStatics() {
  // Index 0 is skipped because the reserved entry holds no record.
  for (size_t i = 1; i < entries_.size(); ++i) {
    ClassRecord& record = *entries_[i].record;
    if (vm_.collector_log) LogPlain("Garbage collecting class %d\n", record.handle);
    for (int32_t s = 1; s <= record.StaticCount(); ++s) {
      const Value& value = record.statics[static_cast<size_t>(s)];
      // A zero payload has nothing to mark, so it is skipped without a call.
      if (value.payload == 0) continue;
      if (vm_.debug_mode) {
        // The place text is built only in debug mode, so a normal collection formats no string per
        // static.
        std::string place = FormatText("in class %d static %d", record.handle, s);
        vm_.MarkValue(value, place.c_str());
      } else {
        vm_.MarkValue(value, "statics");
      }
    }
  }
}

}  // namespace vorlax
