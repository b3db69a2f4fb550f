// The single-instance rule: an advisory lock on a file held while the game runs.
#pragma once
#include <string>

namespace vorlax {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process now holds the lock; false when another process
  // holds it (or the file cannot be created, in which case IsError() is true).
  bool Acquire(const std::string& lock_file_path);
  void Release();
  bool IsHeld() const { return handle_ >= 0; }
  bool IsError() const { return error_; }

 private:
  long handle_ = -1;
  bool error_ = false;
};

}  // namespace vorlax
