// Maps 32-bit script handles to records. Arrays and objects use one table
// each. Freed slots are queued in a ring and handed out again in the order
// they were freed, after the slots already queued; the table grows one slot
// at a time only when neither the ring nor a scan for holes yields a slot.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorlax {

template <typename Record>
class HandleTable {
 public:
  // Handles are base + slot; slot 0 is never handed out, and no handle
  // exceeds limit, not even among the slots the table starts with. The ring
  // holds at least one slot number.
  HandleTable(std::string name, int ring_size, int32_t base, int32_t limit)
      : name_(std::move(name)), base_(base), limit_(limit),
        slots_(InitialSlots(ring_size, base, limit), nullptr),
        ring_(static_cast<size_t>(ring_size < 1 ? 1 : ring_size), -1) {
    for (size_t slot = 1; slot < slots_.size(); ++slot) PushFree(static_cast<int32_t>(slot));
  }

  const std::string& name() const { return name_; }
  int32_t base() const { return base_; }
  int32_t limit() const { return limit_; }
  // Number of slots, empty ones included; handles lie in base..base + slots - 1.
  int32_t slot_count() const { return static_cast<int32_t>(slots_.size()); }
  int32_t highest_handle() const { return base_ + slot_count() - 1; }
  int32_t live_count() const { return live_count_; }

  // Enters a record and returns its handle, or 0 when the range is used up.
  int32_t Allocate(Record* record) {
    int32_t slot = TakeFree();
    if (slot < 0) return 0;
    slots_[static_cast<size_t>(slot)] = record;
    ++live_count_;
    return base_ + slot;
  }

  // Empties the slot of a live handle and queues it for reuse.
  void Free(int32_t handle) {
    int64_t slot = SlotOf(handle);
    if (slot < 0 || !slots_[static_cast<size_t>(slot)]) return;
    slots_[static_cast<size_t>(slot)] = nullptr;
    --live_count_;
    may_have_holes_ = true;
    PushFree(static_cast<int32_t>(slot));
  }

  // Puts another record in a live handle's slot (the old one is the caller's).
  void Replace(int32_t handle, Record* record) {
    int64_t slot = SlotOf(handle);
    if (slot >= 0 && slots_[static_cast<size_t>(slot)]) slots_[static_cast<size_t>(slot)] = record;
  }

  bool InRange(int32_t handle) const { return SlotOf(handle) >= 0; }
  // The record of a handle, or null (outside the table or an emptied slot).
  Record* Find(int32_t handle) const {
    int64_t slot = SlotOf(handle);
    return slot < 0 ? nullptr : slots_[static_cast<size_t>(slot)];
  }
  // Direct slot access for sweeps in handle order.
  Record* AtSlot(int32_t slot) const { return slots_[static_cast<size_t>(slot)]; }

 private:
  // One slot per queued handle plus slot 0, within the range.
  static size_t InitialSlots(int ring_size, int32_t base, int32_t limit) {
    int64_t slots = ring_size < 1 ? 1 : ring_size;
    int64_t range = static_cast<int64_t>(limit) - base;
    if (slots > range) slots = range < 0 ? 0 : range;
    return static_cast<size_t>(slots) + 1;
  }

  int64_t SlotOf(int32_t handle) const {
    int64_t slot = static_cast<int64_t>(handle) - base_;
    if (slot < 0 || slot >= static_cast<int64_t>(slots_.size())) return -1;
    return slot;
  }

  // Queues a free slot; a full ring drops it and a later scan finds it.
  void PushFree(int32_t slot) {
    if (ring_[write_] != -1) return;
    ring_[write_] = slot;
    write_ = (write_ + 1) % ring_.size();
  }

  int32_t PopFree() {
    int32_t slot = ring_[read_];
    if (slot == -1) return -1;
    ring_[read_] = -1;
    read_ = (read_ + 1) % ring_.size();
    return slot;
  }

  int32_t TakeFree() {
    int32_t slot = PopFree();
    if (slot >= 0) return slot;
    if (may_have_holes_) {
      bool found = false;
      for (size_t s = 1; s < slots_.size(); ++s) {
        if (slots_[s]) continue;
        found = true;
        if (ring_[write_] != -1) break;
        PushFree(static_cast<int32_t>(s));
      }
      if (found) return PopFree();
      may_have_holes_ = false;
    }
    int64_t next_handle = static_cast<int64_t>(base_) + static_cast<int64_t>(slots_.size());
    if (next_handle > limit_) return -1;
    slots_.push_back(nullptr);
    int32_t grown = slot_count() - 1;
    PushFree(grown);
    return PopFree();
  }

  std::string name_;
  int32_t base_;
  int32_t limit_;
  std::vector<Record*> slots_;
  std::vector<int32_t> ring_;
  size_t read_ = 0;
  size_t write_ = 0;
  bool may_have_holes_ = false;
  int32_t live_count_ = 0;
};

}  // namespace vorlax
