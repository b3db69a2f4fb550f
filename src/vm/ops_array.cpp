// Array creation, queries and edits. The operations themselves are the
// array store's; the instructions take their operands from the stack (the
// array first, it is on top) and push what the operation yields.
#include <vector>

#include "messages/messages.h"
#include "vm/interpreter.h"
#include "vm/object_store.h"
#include "vm/opcodes.h"
#include "vm/ops_storage.h"

namespace vorlax {

namespace {

// The declared array type of a dim must carry the array flag.
bool CheckDimType(ValueType type) {
  if (type & ARRAY_FLAG) return true;
  FatalError("Can't dim a non-array variable %s", TypeName(type));
  return false;
}

// Clears bits 16..19: the array flag goes, a nested flag and a structure's
// word count stay for the array store to read.
constexpr ValueType kDimElementMask = 0x0FF0FFFF;

// Stack on entry: the declared type on top, the size below it. The new array is indexed 1..size,
// the same way poppush_array builds its 1..n array. The declared type is pushed back unmasked, so
// the result keeps its array flag even though the store received the masked element type. When
// CheckDimType fails, the handle stays 0 and the instruction still pushes exactly one value.
void ExecuteDim(Interpreter& in) {
  Value declared = in.stack.Pop();
  int32_t size = in.stack.PopPayload();
  int32_t handle = 0;
  if (CheckDimType(declared.type)) handle = in.vm.arrays.CreateArray(declared.type & kDimElementMask, 1, size);
  in.stack.Push(declared.type, handle);
}

// Columns are popped before rows, so the script pushes rows first. Both dimensions start at 1:
// dim2 with rows 3 and columns 4 creates rows 1..3 by columns 1..4.
void ExecuteDim2(Interpreter& in) {
  Value declared = in.stack.Pop();
  int32_t columns = in.stack.PopInt();
  int32_t rows = in.stack.PopInt();
  int32_t handle = 0;
  if (CheckDimType(declared.type))
    handle = in.vm.arrays.CreateArray2D(declared.type & kDimElementMask, 1, rows, 1, columns);
  in.stack.Push(declared.type, handle);
}

void ExecuteDimInt(Interpreter& in) {
  Value declared = in.stack.Pop();
  int32_t handle = 0;
  // Only the low 16 bits reach the store here, and unlike dim no size is popped. The declared type
  // alone sets up an array keyed by integers.
  if (CheckDimType(declared.type)) handle = in.vm.arrays.CreateIntKeyArray(declared.type & 0xFFFF);
  in.stack.Push(declared.type, handle);
}

// poppush_array E: n stacked elements become a new array 1..n.
void ExecutePopPushArray(Interpreter& in) {
  // The element type is read from the instruction stream, not the stack. A declared type that is
  // already an array gains the nested flag, so the result is an array of arrays; any other type
  // gains the array flag.
  const ValueType declared = in.FetchUWord();
  int32_t count = in.stack.PopPayload();
  const ValueType result_type = (declared & ARRAY_FLAG) ? (declared | NESTED_FLAG) : (declared | ARRAY_FLAG);
  const bool structure = BaseCode(declared) == STRUCT;
  // The elements must all be on the stack: a count beyond it would only
  // report the same underflow once per missing Value.
  const int64_t needed = static_cast<int64_t>(count) * (structure ? StructWords(declared) : 1);
  if (needed > in.stack.depth()) {
    FatalError("Stack underflow");
    // After an underflow the stack is emptied and one null handle of the result type is pushed, so
    // the instruction still leaves its single result.
    in.stack.Clear();
    in.stack.Push(result_type, 0);
    return;
  }
  if (count < 0) count = 0;
  ValueType element_type = declared;
  // A non-structure array takes the type of the last pushed element, which is on top, rather than
  // the declared type.
  if (count > 0 && !structure) element_type = in.stack.Peek().type;
  int32_t handle = in.vm.arrays.CreateArray(element_type, 1, count);
  // A handle of 0 means no array was made. The elements are still popped below, so the stack is
  // consumed the same way either way.
  ArrayRecord* array = handle ? in.vm.arrays.FindArray(handle) : nullptr;
  if (structure) {
    const int words = StructWords(declared);
    // Filling runs from the top index down because the last element pushed is on top. With count
    // 3, the top value or structure goes to index 3 and the deepest to index 1.
    for (int32_t i = count; i >= 1; --i) {
      PoppedWords popped = PopWords(in.stack, words);
      std::span<int32_t> target = array ? in.vm.arrays.WriteWords(*array, i) : std::span<int32_t>{};
      // Only as many words are copied as both the element slot and the popped structure hold.
      for (size_t k = 0; k < target.size() && k < static_cast<size_t>(popped.count); ++k) target[k] = popped.words[k];
    }
  } else {
    for (int32_t i = count; i >= 1; --i) {
      int32_t payload = in.stack.PopPayload();
      if (array) in.vm.arrays.SetElement(*array, i, payload);
    }
  }
  in.stack.Push(result_type, handle);
}

// --- Bounds ------------------------------------------------------------------------

int32_t Clamp32(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

// Each bound instruction is one instantiation of ExecuteBound. kRows selects the row fields
// instead of the column fields.
enum class Bound { kLower, kUpper, kSize };

template <Bound B, bool kRows>
void ExecuteBound(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t result = 0;
  if (array) {
    // The size is clamped only from above: a count beyond INT32_MAX reads as INT32_MAX. A missing
    // array reads as 0 for all three queries.
    if constexpr (B == Bound::kLower)
      result = kRows ? array->row_lower : array->lower;
    else if constexpr (B == Bound::kUpper)
      result = kRows ? array->row_upper : array->upper;
    else
      result = Clamp32(kRows ? array->rows() : array->count());
  }
  in.stack.PushInt(result);
}

// --- Copies ------------------------------------------------------------------------

void ExecuteCopy1(Interpreter& in) {
  Value operand = in.stack.Pop();
  ArrayRecord* array = ArrayOperand(in.vm.arrays, operand);
  // When the operand is not an array, a null handle is pushed that keeps the operand's own type.
  if (!array) {
    in.stack.Push(operand.type, 0);
    return;
  }
  // The pushed type is taken from the array record, not from the operand value.
  const ValueType type = ArrayTypeOf(*array);
  in.stack.Push(type, in.vm.arrays.CopyArray(*array));
}

void ExecuteRange1(Interpreter& in) {
  Value operand = in.stack.Pop();
  int32_t j = in.stack.PopPayload();
  // i is pushed before j, and the array goes on top of both.
  int32_t i = in.stack.PopPayload();
  ArrayRecord* array = ArrayOperand(in.vm.arrays, operand);
  if (!array) {
    in.stack.Push(operand.type, 0);
    return;
  }
  const ValueType type = ArrayTypeOf(*array);
  in.stack.Push(type, in.vm.arrays.SubArray(*array, i, j));
}

void ExecuteRange2(Interpreter& in) {
  Value operand = in.stack.Pop();
  int32_t l = in.stack.PopPayload();
  int32_t k = in.stack.PopPayload();
  int32_t j = in.stack.PopPayload();
  // The four bounds are pushed in the order i, j, k, l, then the array on top. They are passed to
  // SubBlock in that same order.
  int32_t i = in.stack.PopPayload();
  ArrayRecord* array = ArrayOperand(in.vm.arrays, operand);
  if (!array) {
    in.stack.Push(operand.type, 0);
    return;
  }
  const ValueType type = ArrayTypeOf(*array);
  in.stack.Push(type, in.vm.arrays.SubBlock(*array, i, j, k, l));
}

void ExecutePaste1(Interpreter& in) {
  ArrayRecord* target = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t i = in.stack.PopPayload();
  int32_t source_handle = in.stack.PopPayload();
  // All three operands are popped before this check, so the stack shrinks by three even when there
  // is no target. Paste pushes no result.
  if (!target) return;
  ArrayRecord* source = in.vm.arrays.LookupArray(source_handle);
  if (source) in.vm.arrays.PasteArray(*target, i, *source);
}

void ExecutePaste2(Interpreter& in) {
  ArrayRecord* target = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t j = in.stack.PopPayload();
  int32_t i = in.stack.PopPayload();
  int32_t source_handle = in.stack.PopPayload();
  if (!target) return;
  ArrayRecord* source = in.vm.arrays.LookupArray(source_handle);
  if (source) in.vm.arrays.PasteBlock(*target, i, j, *source);
}

void ExecuteAssignRef(Interpreter& in) {
  Value operand = in.stack.Pop();
  int32_t source = in.stack.PopPayload();
  // The store is called with the popped handle, not the record, and only after the operand
  // resolves to an array.
  if (ArrayOperand(in.vm.arrays, operand)) in.vm.arrays.ReplaceArray(operand.payload, source);
}

void ExecuteAssignOutOfBounds(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  // The value is popped even when the array is missing, so the stack is consumed the same way
  // either way.
  int32_t value = in.stack.PopPayload();
  if (array) in.vm.arrays.SetOutOfBoundsDefault(*array, value);
}

// --- Searches and tests ------------------------------------------------------------

void ExecuteInArray(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t value = in.stack.PopPayload();
  // A missing array yields 0.
  in.stack.PushInt(array ? in.vm.arrays.FindValue(*array, value) : 0);
}

void ExecuteArrayFind(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  // How many values are popped depends on the array: a structure array's word count, or one
  // payload otherwise. When the array is missing, one payload is popped.
  if (array && array->struct_words > 0) {
    PoppedWords popped = PopWords(in.stack, array->struct_words);
    in.stack.PushInt(in.vm.arrays.FindStruct(*array, popped.view()));
    return;
  }
  int32_t value = in.stack.PopPayload();
  in.stack.PushInt(array ? in.vm.arrays.FindValue(*array, value) : 0);
}

void ExecuteMapIndex(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  std::string key = in.stack.PopString();
  int32_t index = array ? in.vm.arrays.TextKeyIndex(*array, key) : kMissingKey;
  // A missing key and a missing array both give 0.
  in.stack.PushInt(index == kMissingKey ? 0 : index);
}

void ExecuteCheckIndex(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t n = in.stack.PopPayload();
  in.stack.PushInt(array ? in.vm.arrays.IsValidIndex(*array, n) : 0);
}

void ExecuteCheckIndex2(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t j = in.stack.PopPayload();
  // i is pushed before j.
  int32_t i = in.stack.PopPayload();
  in.stack.PushInt(array ? in.vm.arrays.IsValidIndex2D(*array, i, j) : 0);
}

// --- Insertions --------------------------------------------------------------------

// The value to insert: the words of a structure for structure arrays, one
// payload otherwise.
PoppedWords PopElementValue(Interpreter& in, const ArrayRecord* array) {
  // When the array is missing, one payload is popped, the same as for a plain array.
  if (array && array->struct_words > 0) return PopWords(in.stack, array->struct_words);
  PoppedWords popped;
  popped.count = 1;
  popped.words[0] = in.stack.PopPayload();
  return popped;
}

enum class End { kLower, kUpper };

template <End E>
void ExecuteInsertEnd(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  // The value is popped before the null check, so the operands are consumed even when there is no
  // array.
  PoppedWords value = PopElementValue(in, array);
  if (!array) return;
  if (E == End::kLower)
    in.vm.arrays.InsertLower(*array, value.view());
  else
    in.vm.arrays.InsertUpper(*array, value.view());
}

template <bool kAfter>
void ExecuteInsertAt(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  // Stack on entry, from the bottom: the value, then n, then the array.
  int32_t n = in.stack.PopPayload();
  PoppedWords value = PopElementValue(in, array);
  if (!array) return;
  if (kAfter)
    in.vm.arrays.InsertAfter(*array, n, value.view());
  else
    in.vm.arrays.InsertBefore(*array, n, value.view());
}

// --- Reads and removals ------------------------------------------------------------

// Pushes an element that was read or removed: the words of a structure as
// ANY each, any other element with the array's element type. `words` holds
// a structure's words when there were any; otherwise `first` stands for the
// first word and the rest are 0.
void PushElement(Interpreter& in, const ArrayRecord* array, int32_t first, std::span<const int32_t> words) {
  if (!array) {
    in.stack.Push(ANY, 0);
    return;
  }
  if (array->struct_words > 0) {
    if (words.empty()) words = std::span<const int32_t>(&first, 1);
    PushWords(in.stack, words, array->struct_words, ANY);
    return;
  }
  // A plain element is pushed with the array's element type and no structure words.
  in.stack.Push(array->element_type, first);
}

template <End E>
void ExecuteDeleteEnd(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  if (!array) {
    PushElement(in, nullptr, 0, {});
    return;
  }
  // For a structure array, the returned value is the first word; removed_words() supplies the full
  // set for PushElement.
  int32_t value = E == End::kLower ? in.vm.arrays.DeleteLower(*array) : in.vm.arrays.DeleteUpper(*array);
  PushElement(in, array, value, in.vm.arrays.removed_words());
}

void ExecuteDeleteIndex(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  int32_t n = in.stack.PopPayload();
  if (!array) {
    PushElement(in, nullptr, 0, {});
    return;
  }
  // A range from n to n removes the single element at n.
  int32_t value = in.vm.arrays.DeleteRange(*array, n, n);
  PushElement(in, array, value, in.vm.arrays.removed_words());
}

// The element at place index i read straight from storage (the ends are
// places, not keys, for an array with an integer-key map).
void PushStoredElement(Interpreter& in, ArrayRecord& array, int32_t i) {
  if (array.struct_words > 0) {
    PushElement(in, &array, 0, in.vm.arrays.RawWords(array, i));
    return;
  }
  PushElement(in, &array, in.vm.arrays.RawElement(array, i), {});
}

template <End E>
void ExecuteArrayEnd(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  if (!array) {
    PushElement(in, nullptr, 0, {});
    return;
  }
  if (array->dimensions == 2) {
    // The first and last elements of the block.
    if (array->rows() == 0 || array->count() == 0) {
      // An empty block yields the array's default value instead of reading storage.
      PushElement(in, array, array->default_value, {});
      return;
    }
    // first reads the block's corner at (row_lower, lower) and last reads the corner at
    // (row_upper, upper).
    int32_t r = E == End::kLower ? array->row_lower : array->row_upper;
    int32_t c = E == End::kLower ? array->lower : array->upper;
    if (array->struct_words > 0)
      PushElement(in, array, 0, in.vm.arrays.ReadWords2D(*array, r, c));
    else
      PushElement(in, array, in.vm.arrays.GetElement2D(*array, r, c), {});
    return;
  }
  // The sum is held in 64 bits so that lower + length - 1 cannot overflow.
  int64_t last = array->upper;
  // A string's last element is its 0: the last character stands before it.
  if (array->is_string()) {
    int32_t length = in.vm.arrays.StringLength(*array);
    // For example, lower 1 and length 5 give last 5. Length 0 gives last 0, which is below lower,
    // so the default value is pushed.
    last = static_cast<int64_t>(array->lower) + length - 1;
  }
  if (last < array->lower) {
    PushElement(in, array, array->default_value, {});
    return;
  }
  PushStoredElement(in, *array, E == End::kLower ? array->lower : static_cast<int32_t>(last));
}

void ExecuteArrayRand(Interpreter& in) {
  ArrayRecord* array = ArrayOperand(in.vm.arrays, in.stack.Pop());
  if (!array) {
    PushElement(in, nullptr, 0, {});
    return;
  }
  int64_t index = in.vm.arrays.RandomIndex(*array, in.vm.random);
  // kMissingKey means there was no element to pick, so the default value is pushed.
  if (index == kMissingKey) {
    PushElement(in, array, array->default_value, {});
    return;
  }
  PushStoredElement(in, *array, static_cast<int32_t>(index));
}

// --- Deletion ----------------------------------------------------------------------

void ExecuteDeleteArray(Interpreter& in) { in.vm.arrays.DeleteArray(in.stack.PopPayload()); }

// Every non-zero element of the array as an object handle, read before any
// object goes: destructors may change the array.
std::vector<int32_t> ElementHandles(Interpreter& in, ArrayRecord& array) {
  // Loops use 64-bit counters so that an upper bound of INT32_MAX does not wrap on increment.
  std::vector<int32_t> handles;
  ArrayStore& arrays = in.vm.arrays;
  auto keep = [&handles](int32_t h) {
    if (h != 0) handles.push_back(h);
  };
  if (array.dimensions == 2) {
    for (int64_t r = array.row_lower; r <= array.row_upper; ++r)
      for (int64_t c = array.lower; c <= array.upper; ++c)
        keep(arrays.GetElement2D(array, static_cast<int32_t>(r), static_cast<int32_t>(c)));
  } else if (array.int_keys) {
    // For an integer-key array, the mapped place indices are visited instead of the lower..upper
    // range.
    for (const auto& [key, index] : *array.int_keys) keep(arrays.RawElement(array, index));
  } else {
    for (int64_t i = array.lower; i <= array.upper; ++i) keep(arrays.RawElement(array, static_cast<int32_t>(i)));
  }
  return handles;
}

void ExecuteDeleteAll(Interpreter& in) {
  Value operand = in.stack.Pop();
  // A null handle is skipped before lookup.
  if (operand.payload == 0) return;
  ArrayRecord* array = ArrayOperand(in.vm.arrays, operand);
  if (!array) return;
  const int32_t handle = operand.payload;
  std::vector<int32_t> objects = ElementHandles(in, *array);
  // The array was popped: a collection run by a destructor's call must not
  // free it (or the objects it holds) under this loop.
  in.vm.arrays.LockArray(handle, true);
  for (int32_t object : objects) in.vm.object_store.DeleteObject(object, true);
  // The array itself is deleted only when unlocking returns non-zero. The object deletions above
  // run either way.
  if (in.vm.arrays.LockArray(handle, false) != 0) in.vm.arrays.DeleteArray(handle);
}

}  // namespace

// Binds each opcode to its handler. The template handlers are instantiated once per bound, end or
// insert position they serve.
void RegisterArrayOps(Interpreter& in) {
  in.SetOpcode(OP_DIM, ExecuteDim);
  in.SetOpcode(OP_DIM2, ExecuteDim2);
  in.SetOpcode(OP_DIM_INT, ExecuteDimInt);
  in.SetOpcode(OP_POPPUSH_ARRAY, ExecutePopPushArray);

  in.SetOpcode(OP_COL_LOWER, ExecuteBound<Bound::kLower, false>);
  in.SetOpcode(OP_COL_UPPER, ExecuteBound<Bound::kUpper, false>);
  in.SetOpcode(OP_COL_SIZE, ExecuteBound<Bound::kSize, false>);
  in.SetOpcode(OP_ROW_LOWER, ExecuteBound<Bound::kLower, true>);
  in.SetOpcode(OP_ROW_UPPER, ExecuteBound<Bound::kUpper, true>);
  in.SetOpcode(OP_ROW_SIZE, ExecuteBound<Bound::kSize, true>);

  in.SetOpcode(OP_COPY1, ExecuteCopy1);
  in.SetOpcode(OP_RANGE1, ExecuteRange1);
  in.SetOpcode(OP_RANGE2, ExecuteRange2);
  in.SetOpcode(OP_PASTE1, ExecutePaste1);
  in.SetOpcode(OP_PASTE2, ExecutePaste2);
  in.SetOpcode(OP_ARRAY_ASSIGNREF, ExecuteAssignRef);
  in.SetOpcode(OP_ARRAY_ASSIGNOOB, ExecuteAssignOutOfBounds);

  in.SetOpcode(OP_IN_ARRAY, ExecuteInArray);
  in.SetOpcode(OP_ARRAY_FIND, ExecuteArrayFind);
  in.SetOpcode(OP_MAP_INDEX, ExecuteMapIndex);
  in.SetOpcode(OP_CHECK_INDEX, ExecuteCheckIndex);
  in.SetOpcode(OP_CHECK_INDEX2, ExecuteCheckIndex2);

  in.SetOpcode(OP_INSERT_LOWER, ExecuteInsertEnd<End::kLower>);
  in.SetOpcode(OP_INSERT_UPPER, ExecuteInsertEnd<End::kUpper>);
  // ExecuteInsertAt<false> inserts before index n; <true> inserts after it.
  in.SetOpcode(OP_INSERT_BEFORE, ExecuteInsertAt<false>);
  in.SetOpcode(OP_INSERT_AFTER, ExecuteInsertAt<true>);

  in.SetOpcode(OP_DELETE_LOWER, ExecuteDeleteEnd<End::kLower>);
  in.SetOpcode(OP_DELETE_UPPER, ExecuteDeleteEnd<End::kUpper>);
  in.SetOpcode(OP_DELETE_INDEX, ExecuteDeleteIndex);
  in.SetOpcode(OP_ARRAY_FIRST, ExecuteArrayEnd<End::kLower>);
  in.SetOpcode(OP_ARRAY_LAST, ExecuteArrayEnd<End::kUpper>);
  in.SetOpcode(OP_ARRAY_RAND, ExecuteArrayRand);

  in.SetOpcode(OP_DELETE_ARRAY, ExecuteDeleteArray);
  in.SetOpcode(OP_DELETE_ALL, ExecuteDeleteAll);
}

}  // namespace vorlax
