// The object and class tables as the value layer sees them.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax {

class VmState;

// Descriptions name an object's class, the collector follows object
// references, and bare payloads are classified by handle. Implemented by
// the collector, which sees both tables.
class ObjectDirectory {
 public:
  virtual ~ObjectDirectory() = default;
  // A handle above the class base that names a class in the class table.
  virtual bool IsValidClass(int32_t handle) const = 0;
  virtual bool IsLiveObject(int32_t handle) const = 0;
  // The class name of a live object; empty when the handle names none.
  virtual std::string ObjectClassName(int32_t handle) const = 0;
  // The collector's visit of an OBJECT Value with a non-zero payload: mark
  // the object and its members (through VmState::MarkValue), or log a
  // reference to a deleted object.
  virtual void MarkObject(VmState& vm, int32_t handle, const char* place) = 0;
};

}  // namespace vorlax
