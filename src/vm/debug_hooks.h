// What the script machine needs of a debugger: the state-flag word that the
// monitored loop reads before every instruction (as Lua's loop reads its hook
// mask) and the few calls it makes. The debugger implements this interface,
// so the debugger depends on the machine and never the reverse.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax {

class DebugHooks {
 public:
  // Bits of the flags word.
  static constexpr uint32_t TRACE = 0x1;
  static constexpr uint32_t BREAK_NEXT = 0x4;
  static constexpr uint32_t BREAK_FRAME = 0x8;
  static constexpr uint32_t WATCH_LINES = 0x10;
  static constexpr uint32_t STEP_LINE = 0x20;
  static constexpr uint32_t IN_BREAK = 0x40;
  static constexpr uint32_t GC_LOG = 0x80;
  static constexpr uint32_t STEP_OVER = 0x100;

  virtual ~DebugHooks() = default;

  // Plain data, read on every monitored instruction: no call needed.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  uint32_t flags() const { return flags_; }
  void set_flags(uint32_t flags) { flags_ = flags; }

  // Enters the stopped state and stays there until a command resumes.
  virtual void Stop() = 0;
  // The class handle and source line about to run; 1 when a front-end took
  // the position, else 0.
  virtual int Position(int32_t class_handle, int32_t line) = 0;
  // Pumps messages and takes an asynchronous break request.
  virtual int Poll() = 0;
  // One piece of trace output, written as it stands.
  virtual void Trace(const std::string& text) = 0;

 protected:
  bool enabled_ = false;
  uint32_t flags_ = 0;
};

}  // namespace vorlax
