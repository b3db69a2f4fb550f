// What the variable, array, object and thread instructions share: moving
// the words of a structure between the operand stack and storage, and the
// checks of popped array and object operands.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "messages/messages.h"
#include "vm/array_store.h"
#include "vm/operand_stack.h"
#include "vm/value.h"

namespace vorlax {

// A structure moves at most 255 words (the word count is one byte).
inline constexpr int kMaxMovedWords = 255;

// The words of one structure taken from the stack: the top of the stack is
// the last word.
struct PoppedWords {
  std::array<int32_t, kMaxMovedWords> words{};
  int count = 0;

  std::span<const int32_t> view() const { return std::span<const int32_t>(words.data(), static_cast<size_t>(count)); }
};

inline PoppedWords PopWords(OperandStack& stack, int count) {
  PoppedWords popped;
  popped.count = count < 0 ? 0 : (count > kMaxMovedWords ? kMaxMovedWords : count);
  for (int k = popped.count - 1; k >= 0; --k) popped.words[static_cast<size_t>(k)] = stack.PopPayload();
  return popped;
}

// Pushes `count` words, the first word first; words the source does not
// have are pushed as 0, so that the stack always changes by `count`.
inline void PushWords(OperandStack& stack, std::span<const int32_t> words, int count, ValueType type) {
  for (int k = 0; k < count; ++k)
    stack.Push(type, static_cast<size_t>(k) < words.size() ? words[static_cast<size_t>(k)] : 0);
}

// The array a popped Value refers to: its type must carry the array flag
// ("Calling array operator on type %s"), its handle must be live.
inline ArrayRecord* ArrayOperand(ArrayStore& arrays, const Value& value) {
  if (!(value.type & ARRAY_FLAG)) {
    FatalError("Calling array operator on type %s", TypeName(value.type));
    return nullptr;
  }
  return arrays.LookupArray(value.payload);
}

// The type of a reference to the array: an array of arrays is T[][], any
// other array its element type with the array flag.
inline ValueType ArrayTypeOf(const ArrayRecord& array) {
  if (array.element_type & ARRAY_FLAG) return (array.element_type & ~ARRAY_FLAG) | NESTED_FLAG | ARRAY_FLAG;
  return array.element_type | ARRAY_FLAG;
}

// Pops an object handle: a non-zero handle must be OBJECT or ANY ("Popped
// wrong type %s, expected %s"); the payload is returned either way.
inline int32_t PopObjectHandle(OperandStack& stack) { return stack.PopTyped(OBJECT); }

}  // namespace vorlax
