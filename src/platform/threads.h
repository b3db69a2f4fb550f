// Threads and locks. The standard library's are portable on every target we
// build for, so the platform layer names them rather than wrapping them.
#pragma once
#include <mutex>
#include <thread>

namespace vorlax {

using CriticalSection = std::mutex;
using CriticalSectionLock = std::lock_guard<std::mutex>;
using Thread = std::thread;

}  // namespace vorlax
