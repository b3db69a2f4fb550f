// Pools of fixed-size record blocks for arrays, objects, threads and frames,
// so that creating and deleting records does not go to the general heap for
// the record itself. A pool is a list of chunks; each chunk holds a fixed
// number of blocks and a stack of its free ones. Chunks are never given back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vorlax {

// Chunk sizes of the machine's four pools.
inline constexpr int kArrayPoolChunk = 255;
inline constexpr int kObjectPoolChunk = 255;
inline constexpr int kThreadPoolChunk = 50;
inline constexpr int kFramePoolChunk = 100;

template <typename Record>
class RecordPool {
 public:
  explicit RecordPool(int blocks_per_chunk) : blocks_per_chunk_(blocks_per_chunk < 1 ? 1 : blocks_per_chunk) {}
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  // Records still out are the owner's to return first; their blocks go with
  // the chunks.
  ~RecordPool() = default;

  // A block from the chunk that served last; when it is empty the chunks are
  // searched from the first; when all are full a chunk is added. The record
  // is constructed from the arguments.
  template <typename... Args>
  Record* Take(Args&&... args) {
    Chunk* chunk = ChunkWithFreeBlock();
    int block = chunk->free_blocks.back();
    chunk->free_blocks.pop_back();
    Record* record;
    try {
      record = new (&chunk->blocks[static_cast<size_t>(block)]) Record(std::forward<Args>(args)...);
    } catch (...) {
      chunk->free_blocks.push_back(block);
      throw;
    }
    ++in_use_;
    if (in_use_ > high_water_) high_water_ = in_use_;
    return record;
  }

  // Destroys the record and pushes its block back on its chunk's stack
  // (the chunk that served last is tried first). Null does nothing.
  void Give(Record* record) {
    if (!record) return;
    Chunk* chunk = ChunkHolding(record);
    if (!chunk) return;
    record->~Record();
    int block = static_cast<int>(reinterpret_cast<Block*>(record) - chunk->blocks.get());
    chunk->free_blocks.push_back(block);
    --in_use_;
  }

  // True when the record lies in one of this pool's blocks.
  bool Holds(const Record* record) const { return ChunkHolding(record) != nullptr; }

  int32_t in_use() const { return in_use_; }
  int32_t high_water() const { return high_water_; }
  int32_t chunk_count() const { return static_cast<int32_t>(chunks_.size()); }
  int blocks_per_chunk() const { return blocks_per_chunk_; }

 private:
  struct alignas(Record) Block {
    std::byte bytes[sizeof(Record)];
  };
  struct Chunk {
    std::unique_ptr<Block[]> blocks;
    // Free block numbers; the top is handed out next.
    std::vector<int> free_blocks;
  };

  Chunk* ChunkWithFreeBlock() {
    if (last_ < chunks_.size() && !chunks_[last_]->free_blocks.empty()) return chunks_[last_].get();
    for (size_t k = 0; k < chunks_.size(); ++k) {
      if (chunks_[k]->free_blocks.empty()) continue;
      last_ = k;
      return chunks_[k].get();
    }
    auto chunk = std::make_unique<Chunk>();
    chunk->blocks = std::make_unique<Block[]>(static_cast<size_t>(blocks_per_chunk_));
    chunk->free_blocks.reserve(static_cast<size_t>(blocks_per_chunk_));
    // Pushed in reverse so that the first block is handed out first.
    for (int block = blocks_per_chunk_ - 1; block >= 0; --block) chunk->free_blocks.push_back(block);
    chunks_.push_back(std::move(chunk));
    last_ = chunks_.size() - 1;
    return chunks_.back().get();
  }

  bool InChunk(const Chunk& chunk, const Record* record) const {
    auto address = reinterpret_cast<std::uintptr_t>(record);
    auto first = reinterpret_cast<std::uintptr_t>(chunk.blocks.get());
    auto end = first + sizeof(Block) * static_cast<size_t>(blocks_per_chunk_);
    return address >= first && address < end && (address - first) % sizeof(Block) == 0;
  }

  Chunk* ChunkHolding(const Record* record) const {
    if (last_ < chunks_.size() && InChunk(*chunks_[last_], record)) return chunks_[last_].get();
    for (const auto& chunk : chunks_)
      if (InChunk(*chunk, record)) return chunk.get();
    return nullptr;
  }

  int blocks_per_chunk_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t last_ = 0;
  int32_t in_use_ = 0;
  int32_t high_water_ = 0;
};

}  // namespace vorlax
