// Threads and locks. The standard library's are portable on every target we
// build for, so the platform layer names them rather than wrapping them.
#pragma once
#include <mutex>
#include <thread>

namespace vorlax {

using CriticalSection = std::mutex;
using CriticalSectionLock = std::lock_guard<std::mutex>;
using Thread = std::thread;

// Tells the processor that this thread is spinning on a value, so that it
// saves power and lets a sibling thread of the same core run meanwhile.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace vorlax
