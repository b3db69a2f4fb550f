// Locals, members, statics and their elements: the instructions that move
// Values between the operand stack and storage.
//
// Every form names a location (a local slot, a member of me, a member of a
// popped object, a static) with its operand; the element forms then treat
// the Value there as an array reference. A word count in the operand moves
// a structure: consecutive Values of a plain location, or the words of one
// structure element.
#include <string>

#include "messages/messages.h"
#include "vm/class_table.h"
#include "vm/interpreter.h"
#include "vm/object_store.h"
#include "vm/opcodes.h"
#include "vm/ops_storage.h"
#include "vm/value_rules.h"

namespace vorlax {

namespace {

enum class Where { kLocal, kMe, kMember, kStatic };
enum class Index { kOne, kTwo, kKey };

// The names in the "Internal error (...)" messages.
constexpr const char* PlaceName(Where where) {
  switch (where) {
    case Where::kLocal: return "local";
    case Where::kMe: return "me";
    case Where::kMember: return "member";
    case Where::kStatic: return "static";
  }
  return "";
}

struct Operand {
  int32_t index = 0;
  int words = 1;
  // The operand asked for a structure move (it is 0x10000 or more).
  bool structure = false;
};

Operand ReadOperand(Interpreter& in) {
  uint32_t word = in.FetchUWord();
  return Operand{OperandIndex(word), OperandWordCount(word), word >= 0x10000};
}

// Slot n of the current frame followed by words - 1 further slots; the
// whole run must lie in 0..localCount.
Value* LocalRun(Interpreter& in, int32_t n, int words) {
  CallFrame& frame = in.frame();
  const int32_t count = frame.local_count();
  const int64_t last = static_cast<int64_t>(n) + (words < 1 ? 1 : words) - 1;
  if (n < 0 || last > count) {
    FatalError("Local variable %d out of range (%d..%d)", n, 0, count);
    return nullptr;
  }
  return &frame.locals[n];
}

// Member `ref` of the object `handle`. The member reference is resolved
// first (which may load a class and so run scripts); the object record is
// looked up afterwards, since those scripts may have deleted it.
Value* ObjectMemberRun(Interpreter& in, int32_t handle, int32_t ref, int words) {
  int32_t entry = in.vm.classes.ResolveMemberRef(in.current_class(), ref);
  if (entry == 0) return nullptr;
  ObjectRecord* object = in.vm.object_store.LookupObject(handle);
  if (!object) return nullptr;
  return in.vm.object_store.MemberSlot(*object, entry, words);
}

// Member `ref` of me, looked up by the frame's handle on every use.
Value* MeMemberRun(Interpreter& in, int32_t ref, int words, const char* static_message) {
  if (!in.vm.object_store.FindObject(in.frame().me)) {
    FatalError("%s", static_message);
    return nullptr;
  }
  int32_t entry = in.vm.classes.ResolveMemberRef(in.current_class(), ref);
  if (entry == 0) return nullptr;
  ObjectRecord* object = in.vm.object_store.FindObject(in.frame().me);
  if (!object) {
    FatalError("%s", static_message);
    return nullptr;
  }
  return in.vm.object_store.MemberSlot(*object, entry, words);
}

// The location an operand names; `object` is the popped handle of the
// member forms. Null after a failed check (reported).
template <Where W>
Value* Locate(Interpreter& in, int32_t index, int words, int32_t object, const char* me_message) {
  if constexpr (W == Where::kLocal) {
    return LocalRun(in, index, words);
  } else if constexpr (W == Where::kMe) {
    return MeMemberRun(in, index, words, me_message);
  } else if constexpr (W == Where::kMember) {
    if (object == 0) {
      FatalError("Accessing member variable from a NULL object");
      return nullptr;
    }
    return ObjectMemberRun(in, object, index, words);
  } else {
    return in.vm.classes.ResolveStaticRef(in.current_class(), index, words);
  }
}

// --- Plain locations ---------------------------------------------------------------

template <Where W>
void ExecutePush(Interpreter& in) {
  Operand op = ReadOperand(in);
  int32_t object = W == Where::kMember ? PopObjectHandle(in.stack) : 0;
  Value* run = Locate<W>(in, op.index, op.words, object, "push_me called from static method");
  if (!run) return;
  for (int k = 0; k < op.words; ++k) in.stack.Push(run[k]);
}

template <Where W>
void ExecutePop(Interpreter& in) {
  Operand op = ReadOperand(in);
  int32_t object = W == Where::kMember ? PopObjectHandle(in.stack) : 0;
  Value* run = Locate<W>(in, op.index, op.words, object, "pop_me called from static method");
  // The values are taken even when there is nowhere to store them, so that
  // the stack stays balanced; the top goes into the last slot of the run.
  for (int k = op.words - 1; k >= 0; --k) {
    Value value = in.stack.Pop();
    if (run) StoreTyped(run[k], value);
  }
}

// --- Elements ----------------------------------------------------------------------

// The index or indices, or the key, popped from the top of the stack.
struct ElementKey {
  int32_t first = 0;
  int32_t second = 0;
  std::string text;
};

template <Index I>
ElementKey PopElementKey(Interpreter& in, bool typed) {
  ElementKey key;
  if constexpr (I == Index::kKey) {
    key.text = in.stack.PopString();
  } else if constexpr (I == Index::kTwo) {
    key.second = typed ? in.stack.PopInt() : in.stack.PopPayload();
    key.first = typed ? in.stack.PopInt() : in.stack.PopPayload();
  } else {
    key.first = typed ? in.stack.PopInt() : in.stack.PopPayload();
  }
  return key;
}

template <Index I>
Value LoadOne(Interpreter& in, const Value& array, const ElementKey& key) {
  if constexpr (I == Index::kKey)
    return LoadElement(in.vm, array, key.text);
  else if constexpr (I == Index::kTwo)
    return LoadElement(in.vm, array, key.first, key.second);
  else
    return LoadElement(in.vm, array, key.first);
}

template <Index I>
void StoreOne(Interpreter& in, const Value& array, const ElementKey& key, const Value& value) {
  if constexpr (I == Index::kKey)
    StoreElement(in.vm, array, key.text, value);
  else if constexpr (I == Index::kTwo)
    StoreElement(in.vm, array, key.first, key.second, value);
  else
    StoreElement(in.vm, array, key.first, value);
}

template <Index I>
std::span<const int32_t> ReadElementWords(Interpreter& in, ArrayRecord& array, const ElementKey& key) {
  if constexpr (I == Index::kKey)
    return in.vm.arrays.ReadWordsByTextKey(array, key.text);
  else if constexpr (I == Index::kTwo)
    return in.vm.arrays.ReadWords2D(array, key.first, key.second);
  else
    return in.vm.arrays.ReadWords(array, key.first);
}

template <Index I>
std::span<int32_t> WriteElementWords(Interpreter& in, ArrayRecord& array, const ElementKey& key) {
  if constexpr (I == Index::kKey)
    return in.vm.arrays.WriteWordsByTextKey(array, key.text);
  else if constexpr (I == Index::kTwo)
    return in.vm.arrays.WriteWords2D(array, key.first, key.second);
  else
    return in.vm.arrays.WriteWords(array, key.first);
}

constexpr int IndexDigit(Index index) { return index == Index::kTwo ? 2 : 1; }

template <Where W, Index I, bool kTypedIndex>
void ExecutePushElement(Interpreter& in) {
  Operand op = ReadOperand(in);
  ElementKey key = PopElementKey<I>(in, kTypedIndex);
  int32_t object = W == Where::kMember ? PopObjectHandle(in.stack) : 0;
  Value* place = Locate<W>(in, op.index, 1, object, "pop_me called from static method");
  if (!place) return;
  const Value array = *place;
  if (!op.structure || op.words == 1) {
    in.stack.Push(LoadOne<I>(in, array, key));
    return;
  }
  ArrayRecord* record = ElementArray(in.vm, array);
  std::span<const int32_t> words = record ? ReadElementWords<I>(in, *record, key) : std::span<const int32_t>{};
  if (words.empty()) {
    FatalError("Internal error (push_%s%d)", PlaceName(W), IndexDigit(I));
    return;
  }
  PushWords(in.stack, words, op.words, ElementType(array.type));
}

template <Where W, Index I>
void ExecutePopElement(Interpreter& in) {
  Operand op = ReadOperand(in);
  ElementKey key = PopElementKey<I>(in, false);
  int32_t object = W == Where::kMember ? PopObjectHandle(in.stack) : 0;
  Value* place = Locate<W>(in, op.index, 1, object, "pop_me called from static method");
  if (!op.structure || op.words == 1) {
    Value value = in.stack.Pop();
    if (place) StoreOne<I>(in, *place, key, value);
    return;
  }
  std::span<int32_t> target;
  if (place) {
    const Value array = *place;
    ArrayRecord* record = ElementArray(in.vm, array);
    if (record) target = WriteElementWords<I>(in, *record, key);
    if (target.empty()) FatalError("Internal error (pop_%s%d)", PlaceName(W), IndexDigit(I));
  }
  // Taken whatever happened above, so that the stack stays balanced.
  PoppedWords popped = PopWords(in.stack, op.words);
  for (size_t k = 0; k < target.size() && k < static_cast<size_t>(popped.count); ++k) target[k] = popped.words[k];
}

// push_raw_local[]: the element straight from the array's storage, without
// the integer-key map and the element tests, but never outside the bounds:
// a read there gives the array's out-of-bounds value.
void ExecutePushRawLocalElement(Interpreter& in) {
  Operand op = ReadOperand(in);
  int32_t i = in.stack.PopPayload();
  Value* place = LocalRun(in, op.index, 1);
  if (!place) return;
  const Value array = *place;
  const ValueType type = ElementType(array.type);
  const int count = op.structure ? op.words : 1;
  ArrayRecord* record = in.vm.arrays.LookupArray(array.payload);
  if (!record) {
    PushWords(in.stack, {}, count, type);
    return;
  }
  const bool inside = i >= record->lower && i <= record->upper;
  if (count == 1 || record->one_byte()) {
    int32_t first = inside ? in.vm.arrays.RawElement(*record, i) : record->default_value;
    PushWords(in.stack, std::span<const int32_t>(&first, 1), count, type);
    return;
  }
  // Outside the bounds a structure reads as zeros, like the element reads.
  PushWords(in.stack, in.vm.arrays.RawWords(*record, i), count, type);
}

}  // namespace

void RegisterVariableOps(Interpreter& in) {
  in.SetOpcode(OP_PUSH_LOCAL, ExecutePush<Where::kLocal>);
  in.SetOpcode(OP_PUSH_ME, ExecutePush<Where::kMe>);
  in.SetOpcode(OP_PUSH_MEMBER, ExecutePush<Where::kMember>);
  in.SetOpcode(OP_PUSH_STATIC_ME, ExecutePush<Where::kStatic>);
  in.SetOpcode(OP_PUSH_STATIC, ExecutePush<Where::kStatic>);
  in.SetOpcode(OP_POP_LOCAL, ExecutePop<Where::kLocal>);
  in.SetOpcode(OP_POP_ME, ExecutePop<Where::kMe>);
  in.SetOpcode(OP_POP_MEMBER, ExecutePop<Where::kMember>);
  in.SetOpcode(OP_POP_STATIC_ME, ExecutePop<Where::kStatic>);
  in.SetOpcode(OP_POP_STATIC, ExecutePop<Where::kStatic>);

  // One index. The loads of members and statics test the index's type.
  in.SetOpcode(OP_PUSH_LOCAL_IDX, ExecutePushElement<Where::kLocal, Index::kOne, false>);
  in.SetOpcode(OP_PUSH_ME_IDX, ExecutePushElement<Where::kMe, Index::kOne, true>);
  in.SetOpcode(OP_PUSH_MEMBER_IDX, ExecutePushElement<Where::kMember, Index::kOne, true>);
  in.SetOpcode(OP_PUSH_STATIC_ME_IDX, ExecutePushElement<Where::kStatic, Index::kOne, true>);
  in.SetOpcode(OP_PUSH_STATIC_IDX, ExecutePushElement<Where::kStatic, Index::kOne, true>);
  in.SetOpcode(OP_POP_LOCAL_IDX, ExecutePopElement<Where::kLocal, Index::kOne>);
  in.SetOpcode(OP_POP_ME_IDX, ExecutePopElement<Where::kMe, Index::kOne>);
  in.SetOpcode(OP_POP_MEMBER_IDX, ExecutePopElement<Where::kMember, Index::kOne>);
  in.SetOpcode(OP_POP_STATIC_ME_IDX, ExecutePopElement<Where::kStatic, Index::kOne>);
  in.SetOpcode(OP_POP_STATIC_IDX, ExecutePopElement<Where::kStatic, Index::kOne>);

  // Two indices, the second on top. Only the member loads test their types.
  in.SetOpcode(OP_PUSH_LOCAL_IDX2, ExecutePushElement<Where::kLocal, Index::kTwo, false>);
  in.SetOpcode(OP_PUSH_ME_IDX2, ExecutePushElement<Where::kMe, Index::kTwo, true>);
  in.SetOpcode(OP_PUSH_MEMBER_IDX2, ExecutePushElement<Where::kMember, Index::kTwo, true>);
  in.SetOpcode(OP_PUSH_STATIC_ME_IDX2, ExecutePushElement<Where::kStatic, Index::kTwo, false>);
  in.SetOpcode(OP_PUSH_STATIC_IDX2, ExecutePushElement<Where::kStatic, Index::kTwo, false>);
  in.SetOpcode(OP_POP_LOCAL_IDX2, ExecutePopElement<Where::kLocal, Index::kTwo>);
  in.SetOpcode(OP_POP_ME_IDX2, ExecutePopElement<Where::kMe, Index::kTwo>);
  in.SetOpcode(OP_POP_MEMBER_IDX2, ExecutePopElement<Where::kMember, Index::kTwo>);
  in.SetOpcode(OP_POP_STATIC_ME_IDX2, ExecutePopElement<Where::kStatic, Index::kTwo>);
  in.SetOpcode(OP_POP_STATIC_IDX2, ExecutePopElement<Where::kStatic, Index::kTwo>);

  // String keys.
  in.SetOpcode(OP_PUSH_LOCAL_KEY, ExecutePushElement<Where::kLocal, Index::kKey, false>);
  in.SetOpcode(OP_PUSH_ME_KEY, ExecutePushElement<Where::kMe, Index::kKey, false>);
  in.SetOpcode(OP_PUSH_MEMBER_KEY, ExecutePushElement<Where::kMember, Index::kKey, false>);
  in.SetOpcode(OP_PUSH_STATIC_ME_KEY, ExecutePushElement<Where::kStatic, Index::kKey, false>);
  in.SetOpcode(OP_PUSH_STATIC_KEY, ExecutePushElement<Where::kStatic, Index::kKey, false>);
  in.SetOpcode(OP_POP_LOCAL_KEY, ExecutePopElement<Where::kLocal, Index::kKey>);
  in.SetOpcode(OP_POP_ME_KEY, ExecutePopElement<Where::kMe, Index::kKey>);
  in.SetOpcode(OP_POP_MEMBER_KEY, ExecutePopElement<Where::kMember, Index::kKey>);
  in.SetOpcode(OP_POP_STATIC_ME_KEY, ExecutePopElement<Where::kStatic, Index::kKey>);
  in.SetOpcode(OP_POP_STATIC_KEY, ExecutePopElement<Where::kStatic, Index::kKey>);

  in.SetOpcode(OP_PUSH_RAW_LOCAL_IDX, ExecutePushRawLocalElement);
}

}  // namespace vorlax
