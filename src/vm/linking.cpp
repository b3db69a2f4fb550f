// Linking a class: its own code entries, its parent, and the methods it
// declares without a body, which run the parent's body.
#include <algorithm>

#include "messages/messages.h"
#include "vm/class_table.h"

namespace vorlax {

// Links one class, recursing into its parent first so that the parent's bodyless entries are
// already bound when this class copies them. linking_ holds the handles whose linking is under
// way, outermost first. Meeting one of them again returns at once, which ends the recursion and
// lets the cycle test below see it.
void ClassTable::Link(ClassRecord& record) {
  if (record.linked) return;
  if (std::find(linking_.begin(), linking_.end(), record.handle) != linking_.end()) return;
  linking_.push_back(record.handle);

  // Both are set before use. A class without frameworks ends with parent 0, and ref slot 1 names
  // the class itself, which is the slot BindInheritedMethods tests through classI == 1.
  record.parent = 0;
  record.refs[1].resolved_class = record.handle;
  record.PadCode();

  for (int32_t k = 1; k <= record.CodeCount(); ++k) {
    CodeEntry& entry = record.code_entries[static_cast<size_t>(k)];
    // Entries without a local block are declarations without a body; BindInheritedMethods fills
    // them from the parent.
    if (entry.local_offset == kNoLocalBlock) continue;
    entry.locals = record.LocalBlockAt(entry.local_offset);
    entry.code_base = record.code.data();
    entry.code_size = record.CodeLength();
    entry.start_offset = entry.code_offset;
    entry.defining_class = record.handle;
    entry.method_id = k;
  }

  if (!record.frameworks.empty()) {
    int32_t parent = ResolveClassRef(record, record.frameworks[0]);
    // A parent later in the same file is registered but not linked yet.
    if (ClassRecord* parent_record = Find(parent)) Link(*parent_record);
    // Example: A's parent is B and B's parent is A. Linking A recurses into B; B's parent A is
    // still on linking_, so B is reported and given parent 0.
    bool cycle = parent != 0 && (std::find(linking_.begin(), linking_.end(), parent) != linking_.end() ||
                                 IsFrom(parent, record.handle));
    if (cycle) {
      // Every walk up the parent chain would never end.
      FatalError("Class %s has itself as an ancestor", record.name.c_str());
      parent = 0;
    }
    record.parent = parent;
  }

  BindInheritedMethods(record);
  record.linked = true;
  linking_.pop_back();
}

void ClassTable::BindInheritedMethods(ClassRecord& record) {
  const ClassRecord* parent = Find(record.parent);
  for (int32_t k = 1; k <= record.RefCount(); ++k) {
    const RefEntry& ref = record.refs[static_cast<size_t>(k)];
    if (ref.type != REF_METHOD || ref.classI != 1) continue;
    if (ref.dataI < 1 || ref.dataI > record.CodeCount()) continue;
    CodeEntry& entry = record.code_entries[static_cast<size_t>(ref.dataI)];
    if (entry.local_offset != kNoLocalBlock) continue;

    const char* name = record.RefName(k);
    int32_t parent_ref = parent && name ? FindMethodRef(*parent, name) : 0;
    const CodeEntry* body = nullptr;
    if (parent_ref != 0) {
      int32_t code = parent->refs[static_cast<size_t>(parent_ref)].dataI;
      if (code >= 1 && code <= parent->CodeCount()) body = &parent->code_entries[static_cast<size_t>(code)];
    }
    // The entry stays without code, and linking goes on with the next ref.
    if (!body || body->defining_class == -1) {
      FatalError("Virtual function %s not found in class %d", name ? name : "", record.parent);
      continue;
    }
    entry.locals = body->locals;
    entry.code_base = body->code_base;
    entry.code_size = body->code_size;
    entry.start_offset = body->start_offset;
    entry.defining_class = body->defining_class;
    entry.method_id = body->method_id;
  }
}

}  // namespace vorlax
