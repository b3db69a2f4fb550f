/*
 * Splits a byte mapping between the caller and one worker thread that starts on the first large
 * payload. Run hands the second part to the worker under mutex_, maps the first part itself, then
 * waits on done_ until Work clears has_job_. The destructor sets stop_ and joins the worker.
 */
#include "assets/split_descrambler.h"

#include <cstring>

namespace vorlax {

SplitDescrambler::SplitDescrambler() : split_(std::thread::hardware_concurrency() > 1) {}

SplitDescrambler::~SplitDescrambler() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void SplitDescrambler::Map(const Job& job) {
  if (job.size == 0) return;
  if (job.table) {
    DescrambleCopy(*job.table, job.from, job.to, job.size);
  } else {
    std::memcpy(job.to, job.from, job.size);
  }
}

void SplitDescrambler::Run(const SubstitutionTable* table, const uint8_t* from, uint8_t* to, size_t size) {
  // With one core, or a payload below kSplitFrom, the caller maps everything without touching the
  // worker.
  if (!split_ || size < kSplitFrom) {
    Map(Job{table, from, to, size});
    return;
  }
  // The worker takes the second half, cut at a 64-byte boundary so that
  // neither side writes the other's cache lines.
  const size_t first = (size / 2) & ~size_t{63};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread(&SplitDescrambler::Work, this);
    // For 300000 bytes, first = 149952 (150000 rounded down to a multiple of 64), so the worker
    // maps 150048.
    job_ = Job{table, from + first, to + first, size - first};
    has_job_ = true;
  }
  wake_.notify_one();
  Map(Job{table, from, to, first});
  std::unique_lock<std::mutex> lock(mutex_);
  // Returning before the worker clears has_job_ would free or reuse buffers it is still mapping.
  done_.wait(lock, [this] { return !has_job_; });
}

void SplitDescrambler::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return has_job_ || stop_; });
    if (stop_) return;
    const Job job = job_;
    lock.unlock();
    Map(job);
    lock.lock();
    has_job_ = false;
    done_.notify_one();
  }
}

}  // namespace vorlax
