// Descrambling a large payload on two cores: the caller maps the first part
// while a worker thread, kept for the next payload, maps the rest. Mapping
// bytes is the loader's bottleneck once the bytes come straight from the
// file cache (see platform/mapped_file.h).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "assets/substitution_table.h"

namespace vorlax {

class SplitDescrambler {
 public:
  // Payloads below this are mapped by the caller alone: the handover would
  // cost more than it saves.
  static constexpr size_t kSplitFrom = 256 * 1024;

  SplitDescrambler();
  // Stops and joins the worker.
  ~SplitDescrambler();
  SplitDescrambler(const SplitDescrambler&) = delete;
  SplitDescrambler& operator=(const SplitDescrambler&) = delete;

  // to[i] = table.inverse[from[i]] for the size bytes (a plain copy without
  // a table). Returns when every byte is done. One caller at a time.
  void Run(const SubstitutionTable* table, const uint8_t* from, uint8_t* to, size_t size);

 private:
  struct Job {
    const SubstitutionTable* table = nullptr;
    const uint8_t* from = nullptr;
    uint8_t* to = nullptr;
    size_t size = 0;
  };
  static void Map(const Job& job);
  void Work();

  const bool split_ = false;  // a second core exists
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job job_;
  bool has_job_ = false;
  bool stop_ = false;
  std::thread worker_;  // started with the first split
};

}  // namespace vorlax
