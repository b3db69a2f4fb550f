// Reference resolution and the dispatch of method calls and script starts.
#include "messages/messages.h"
#include "text/text_compare.h"
#include "vm/class_table.h"
#include "vm/method_runner.h"
#include "vm/object_store.h"
#include "vm/vm_state.h"

namespace vorlax {

RefEntry* ClassTable::CheckedRef(ClassRecord& record, int32_t entry, uint32_t type, const char* range_message,
                                 const char* type_message) const {
  // Entry 0 passes the range test on purpose so that it reaches the type message below: it is
  // reserved and never of any type.
  const int32_t count = record.RefCount();
  if (entry < 0 || entry > count) {
    // The range message takes the entry, then 0 and the count as the bounds shown.
    FatalError(range_message, entry, 0, count);
    return nullptr;
  }
  if (entry == 0 || record.refs[static_cast<size_t>(entry)].type != type) {
    FatalError(type_message, entry);
    return nullptr;
  }
  return &record.refs[static_cast<size_t>(entry)];
}

// --- References ------------------------------------------------------------------

int32_t ClassTable::ResolveClassRef(ClassRecord& record, int32_t entry) {
  RefEntry* ref = CheckedRef(record, entry, REF_CLASS, "Class ref %d out of range (%d..%d)\n",
                             "Class ref %d does not contains a valid Class\n");
  if (!ref) return 0;
  // The handle is cached in the entry; a failed load leaves 0 there, so the next use tries again.
  if (ref->resolved_class != 0) return ref->resolved_class;
  const char* name = StringAt(record, ref->nameI);
  if (!name) return 0;
  // Loading is required, so a missing class is reported as a missing file rather than passing
  // silently.
  int32_t handle = FindOrLoadClass(name, true);
  // Loading may have run scripts, but the record never moves and its
  // reference table never changes size.
  record.refs[static_cast<size_t>(entry)].resolved_class = handle;
  return handle;
}

int32_t ClassTable::ResolveMemberRef(ClassRecord& record, int32_t entry) {
  RefEntry* ref = CheckedRef(record, entry, REF_MEMBER, "Member ref %d out of range (%d..%d)\n",
                             "Member ref %d does not contains a valid Member\n");
  if (!ref) return 0;
  // fixupR caches an index into the owner's reference table, not a member slot.
  if (ref->fixupR != 0) return ref->fixupR;
  const int32_t class_entry = ref->classI;
  const char* name = StringAt(record, ref->nameI);
  if (!name) return 0;
  // classI 1 names the record's own class, which needs no resolution or loading.
  int32_t owner = class_entry == 1 ? record.handle : ResolveClassRef(record, class_entry);
  ClassRecord* owner_record = Lookup(owner);
  if (!owner_record) return 0;
  // Searched by exact name among the owner's own Member entries; a member the owner only inherits
  // is not found.
  int32_t found = FindMemberRef(*owner_record, name);
  if (found == 0) {
    FatalError("Undefined symbol \"%s\"", name);
    return 0;
  }
  record.refs[static_cast<size_t>(entry)].fixupR = found;
  return found;
}

Value* ClassTable::ResolveStaticRef(ClassRecord& record, int32_t entry, int32_t words) {
  RefEntry* ref = CheckedRef(record, entry, REF_STATIC, "Variable ref %d out of range (%d..%d)\n",
                             "Variable ref @%d does not contains a valid Variable\n");
  if (!ref) return nullptr;
  // The flag is checked on this class's entry, before any owner is loaded.
  if (!(ref->flags & VAR_STATIC)) {
    FatalError("Static access to non-static variable @%d", entry);
    return nullptr;
  }
  ClassRecord* owner = &record;
  // For a static of this class, dataI is already the slot; no search is needed.
  int32_t slot = ref->dataI;
  if (ref->classI != 1) {
    const char* name = StringAt(record, ref->nameI);
    if (!name) return nullptr;
    // Loads the owner if needed; Lookup reports a 0 handle through ClassIndex.
    owner = Lookup(ResolveClassRef(record, ref->classI));
    if (!owner) return nullptr;
    // The owner's entry of that name, wherever it says the static lives: it
    // must be the owner's own.
    const RefEntry* found = nullptr;
    // Exact name among the owner's Static entries, first match.
    for (int32_t k = 1; k <= owner->RefCount() && !found; ++k) {
      const RefEntry& candidate = owner->refs[static_cast<size_t>(k)];
      const char* text = candidate.type == REF_STATIC ? owner->String(candidate.nameI) : nullptr;
      if (text && std::string_view(text) == name) found = &candidate;
    }
    if (!found) {
      FatalError("Static variable \"%s\" not found", name);
      return nullptr;
    }
    // Only one hop is followed: the owner's entry must itself own the static, so a chain through a
    // third class ends here.
    if (found->classI != 1) {
      FatalError("Indirect static reference \"%s\" failed", name);
      return nullptr;
    }
    slot = found->dataI;
  }
  // A structure move reaches words - 1 statics past the slot: all of them
  // must exist.
  const int32_t count = owner->StaticCount();
  // A words value below 1 counts as 1; 64 bits keep slot + words from wrapping. For slot 4 and
  // words 3, last is 6, so the owner needs at least 6 statics.
  const int64_t last = static_cast<int64_t>(slot) + (words < 1 ? 1 : words) - 1;
  // Slot 0 passes; only negative slots or a run ending past StaticCount fail. The result is not
  // cached, unlike class and member references.
  if (slot < 0 || last > count) {
    FatalError("Static index %d out of range (%d..%d)\n", slot, 0, count);
    return nullptr;
  }
  return &owner->statics[static_cast<size_t>(slot)];
}

// --- Calls -----------------------------------------------------------------------

bool ClassTable::IsMethodEntryNamed(const ClassRecord& record, int32_t fixup, const char* name) const {
  // Out-of-range values, including the 0 of an empty cache, fail here without a message, so a
  // stale index costs a search rather than an error.
  if (fixup < 1 || fixup > record.RefCount()) return false;
  const RefEntry& ref = record.refs[static_cast<size_t>(fixup)];
  if (ref.type != REF_METHOD || ref.classI != 1) return false;
  const char* text = record.String(ref.nameI);
  return text && std::string_view(text) == name;
}

int32_t ClassTable::CallMethod(int32_t calling_class, int32_t entry, int32_t object, int32_t start_mode,
                               bool static_call, bool parent_call) {
  // Lookup reports an invalid calling_class itself, so this returns quietly.
  ClassRecord* caller = Lookup(calling_class);
  if (!caller) return 0;
  RefEntry* ref = CheckedRef(*caller, entry, REF_METHOD, "Method ref %d out of range (%d..%d)\n",
                             "Method ref %d does not contains a valid Method\n");
  if (!ref) return 0;

  // The class that receives the call: the object's own (virtual dispatch),
  // else the class the entry names.
  int32_t target = 0;
  if (object != 0) {
    ObjectRecord* record = vm_.object_store.LookupObject(object);
    // The object's class decides the target even for a parent call; that target is then replaced
    // below.
    if (!record) return 0;
    target = record->class_handle;
  } else {
    // Resolving may load the class and run its scripts.
    target = ResolveClassRef(*caller, caller->refs[static_cast<size_t>(entry)].classI);
    if (target == 0) return 0;
  }
  // Taken again after the resolution above, matching the re-indexing in ResolveClassRef.
  ref = &caller->refs[static_cast<size_t>(entry)];

  // Fast path: the caller's own method on an object of the caller's class.
  // Only an entry the caller defines itself has a code index in the
  // caller's own code table.
  if (ref->dataI != 0 && ref->classI == 1 && !parent_call && target == calling_class)
    return Dispatch(*caller, entry, object, start_mode, static_call);

  if (parent_call) {
    // The parent is taken from the class of the running method, not from the caller or the object,
    // so a parent call inside an inherited method goes one level above that method's class.
    int32_t running = vm_.runner && vm_.runner->MethodRunning() ? vm_.runner->RunningClass() : 0;
    if (running == 0) {
      FatalError("Accessing parent with no current method");
      return 0;
    }
    ClassRecord* running_record = Lookup(running);
    if (!running_record) return 0;
    if (running_record->parent == 0) {
      FatalError("Class %s does not have a parent", running_record->name.c_str());
      return 0;
    }
    target = running_record->parent;
  }
  ClassRecord* target_record = Lookup(target);
  if (!target_record) return 0;

  const char* name = caller->String(ref->nameI);
  if (!name) {
    // Called only for its out-of-range message; the null is already known.
    StringAt(*caller, ref->nameI);
    return 0;
  }
  // The cached index came from whatever class this call site reached last;
  // it is used only when it names the same method in this class.
  int32_t found = ref->fixupR;
  // A cache miss falls back to a search by exact name among the target's own Method entries.
  if (!IsMethodEntryNamed(*target_record, found, name)) found = FindMethodRef(*target_record, name);
  if (found == 0) {
    // A class without constructor or destructor is no error.
    if (EqualNoCase(name, kConstructorName) || EqualNoCase(name, kDestructorName)) return 0;
    FatalError("Can't find method %s in class %s (%d)", name, target_record->name.c_str(), target);
    return 0;
  }
  // Later calls from this site reuse the index while they reach a class with that entry.
  ref->fixupR = found;
  return Dispatch(*target_record, found, object, start_mode, static_call);
}

int32_t ClassTable::Dispatch(ClassRecord& target, int32_t entry, int32_t object, int32_t start_mode,
                             bool static_call) {
  const RefEntry& ref = target.refs[static_cast<size_t>(entry)];
  const int32_t code = ref.dataI;
  // An entry without a code index has no body in this class, so there is nothing to run.
  if (code == 0) {
    FatalError("Calling invalid method %d on object %d for class %d (%d)", entry, object, target.handle,
               target.handle);
    return 0;
  }
  const bool is_static = (ref.flags & METHOD_STATIC) != 0;
  const bool is_script = (ref.flags & METHOD_SCRIPT) != 0;

  // Any nonzero mode counts as a start here; modes 1, 2 and 3 differ only in what the calling
  // instruction does with the result.
  if (start_mode == kModeCall) {
    if (is_static && object != 0) {
      FatalError("Object call of static method @%d", entry);
      return 0;
    }
    if (static_call && !is_static) {
      FatalError("Static call of object script @%d", entry);
      return 0;
    }
    if (is_script) {
      FatalError("Method @%d called as a script\n", entry);
      return 0;
    }
    // A nested call needs a current frame to return to; a start does not.
    if (!vm_.runner || !vm_.runner->MethodRunning()) {
      FatalError("Trying to call method @%d with no current method running", entry);
      return 0;
    }
    const char* name = target.String(ref.nameI);
    vm_.runner->TraceCall(name ? std::string_view(name) : std::string_view());
    // The nested call is only set up; it always returns 0, since the result comes back through the
    // interpreter.
    vm_.runner->CallNested(target.handle, object, code);
    return 0;
  }

  if (is_static && object != 0) {
    FatalError("Object start of static script @%d", entry);
    return 0;
  }
  if (static_call && !is_static) {
    FatalError("Static start of object script @%d", entry);
    return 0;
  }
  if (!is_script) {
    FatalError("Script @%d called as a method\n", entry);
    return 0;
  }
  // Without a runner the start is dropped and reads as 0, with no message.
  if (!vm_.runner) return 0;
  return vm_.runner->StartThread(target.handle, object, code);
}

// --- Starts by descriptor -------------------------------------------------------

bool ClassTable::FindInChain(int32_t handle, const std::string& descriptor, int32_t& found_class,
                             int32_t& found_entry) const {
  // The step bound equals the table size, so a looping parent chain still ends.
  for (int32_t steps = 0; steps < entry_count() && handle != 0; ++steps) {
    const ClassRecord* record = Find(handle);
    if (!record) return false;
    int32_t entry = FindMethodRef(*record, descriptor);
    // An entry with no code index is passed over, so a subclass that names a method without a body
    // lets the parent's implementation be found.
    if (entry != 0 && record->refs[static_cast<size_t>(entry)].dataI != 0) {
      found_class = handle;
      found_entry = entry;
      return true;
    }
    handle = record->parent;
  }
  return false;
}

bool ClassTable::StartMethodOf(int32_t object, const std::string& descriptor, int32_t* thread) {
  if (thread) *thread = 0;
  // The object's own class starts the search, so a subclass's method wins over its parent's.
  const ObjectRecord* record = vm_.object_store.FindObject(object);
  int32_t found_class = 0;
  int32_t found_entry = 0;
  if (!record || !FindInChain(record->class_handle, descriptor, found_class, found_entry)) return false;
  // Find cannot be null here, since FindInChain has just found the class by that handle.
  int32_t code = Find(found_class)->refs[static_cast<size_t>(found_entry)].dataI;
  int32_t handle = vm_.runner ? vm_.runner->StartThread(found_class, object, code) : 0;
  if (thread) *thread = handle;
  // True means a method was found; the thread may still be 0 when there is no runner or it ended
  // at once.
  return true;
}

bool ClassTable::StartStaticOf(int32_t handle, const std::string& descriptor, int32_t* thread) {
  if (thread) *thread = 0;
  int32_t found_class = 0;
  int32_t found_entry = 0;
  if (!FindInChain(handle, descriptor, found_class, found_entry)) return false;
  int32_t code = Find(found_class)->refs[static_cast<size_t>(found_entry)].dataI;
  // Started with no receiver (object 0) on whichever class of the chain holds the code.
  int32_t started = vm_.runner ? vm_.runner->StartThread(found_class, 0, code) : 0;
  if (thread) *thread = started;
  return true;
}

}  // namespace vorlax
