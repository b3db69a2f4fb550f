// The mark-and-sweep garbage collector over objects and arrays, its roots and
// its schedule. It is also the value layer's view of objects and classes
// (ObjectDirectory): descriptions and the marking of OBJECT Values come here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/object_directory.h"

namespace vorlax {

struct ObjectRecord;

// The collector setting's special values.
inline constexpr int32_t kCollectByAllocations = -3;
inline constexpr int32_t kCollectBeforeNestedCalls = -2;
inline constexpr int32_t kCollectNow = -1;
// Under kCollectByAllocations a frame collects once more objects and arrays
// than this were created since the last collection.
inline constexpr uint32_t kAllocationsPerCollection = 100;

class Collector : public ObjectDirectory {
 public:
  explicit Collector(VmState& vm);
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // --- ObjectDirectory.
  bool IsValidClass(int32_t handle) const override;
  bool IsLiveObject(int32_t handle) const override;
  std::string ObjectClassName(int32_t handle) const override;
  void MarkObject(VmState& vm, int32_t handle, const char* place) override;

  // A full collection; a request made while one runs (by a destructor) is
  // ignored.
  void CollectGarbage();
  // Once per frame before the scripts run: collects when the setting says so.
  void CollectIfDue();
  // Before every nested method call: collects under the setting -2.
  void CollectBeforeNestedCall() {
    if (setting_ == kCollectBeforeNestedCalls) CollectGarbage();
  }
  // The system library's call: -1 collects at once, any other value becomes
  // the setting.
  void SetCollectorSetting(int32_t setting);

  int32_t setting() const { return setting_; }
  bool running() const { return running_; }
  // Collections done so far.
  int64_t collections() const { return collections_; }

 private:
  // Every root of the collector, in one place.
  void MarkRoots();
  void MarkMembers(const ObjectRecord& object);
  // Follows marked objects and arrays until nothing new is reached.
  void TraceReachable();
  void ClearMarks();
  void SweepObjects();
  void SweepArrays();
  void SetMarkNewRecords(bool marked);

  VmState& vm_;
  int32_t setting_ = kCollectByAllocations;
  int32_t frame_counter_ = 0;
  bool running_ = false;
  int64_t collections_ = 0;
  // Objects marked but whose members are not yet visited.
  std::vector<int32_t> marked_objects_;
};

}  // namespace vorlax
