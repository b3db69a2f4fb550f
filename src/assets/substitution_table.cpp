#include "assets/substitution_table.h"

#include <atomic>
#include <cstring>
#include <utility>

// The vector paths need GCC's or clang's target attributes and processor
// checks; everything else maps bytes with the scalar loop.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VORLAX_X86_PATHS 1
#else
#define VORLAX_X86_PATHS 0
#endif

#include "platform/clock.h"
#include "text/text_compare.h"

namespace vorlax {

namespace {

// One table lookup per byte, no branches: the compiler unrolls this and keeps
// the table in L1. `from` and `to` may be the same block.
void MapBytesScalar(const uint8_t* map, const uint8_t* from, uint8_t* to, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint8_t b0 = map[from[i]], b1 = map[from[i + 1]], b2 = map[from[i + 2]], b3 = map[from[i + 3]];
    uint8_t b4 = map[from[i + 4]], b5 = map[from[i + 5]], b6 = map[from[i + 6]], b7 = map[from[i + 7]];
    to[i] = b0;
    to[i + 1] = b1;
    to[i + 2] = b2;
    to[i + 3] = b3;
    to[i + 4] = b4;
    to[i + 5] = b5;
    to[i + 6] = b6;
    to[i + 7] = b7;
  }
  for (; i < size; ++i) to[i] = map[from[i]];
}

// Eight bytes with one load and one store, through the byte table (eight
// lookups, Entry = uint8_t) or the table of pairs (four, Entry = uint16_t).
template <typename Entry>
inline void MapEightBytes(const Entry* table, const uint8_t* from, uint8_t* to) {
  constexpr int kBits = 8 * sizeof(Entry);
  constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
  uint64_t in;
  std::memcpy(&in, from, 8);
  uint64_t out = 0;
#pragma GCC unroll 8
  for (int shift = 0; shift < 64; shift += kBits) out |= static_cast<uint64_t>(table[(in >> shift) & kMask]) << shift;
  std::memcpy(to, &out, 8);
}

// Half the lookups of the byte table, from a table that no longer fits the
// first-level cache: about half as fast again.
void MapBytesScalarInPairs(const uint8_t* map, const uint16_t* pairs, const uint8_t* from, uint8_t* to,
                           size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) MapEightBytes(pairs, from + i, to + i);
  MapBytesScalar(map, from + i, to + i, size - i);
}

#if VORLAX_X86_PATHS
// The whole 256-byte table sits in four 64-byte registers: two two-register
// byte permutes look up 64 bytes at once (low 7 bits of each byte), and the
// top bit picks which half's answer to keep.
// Stores of whole cache lines that bypass the cache (`stream`) keep a large
// fresh block from being read from memory before it is written, which halves
// the memory traffic of filling it; the block is not in the cache afterwards.
// `to` is first brought to a line boundary byte by byte.
size_t StreamHead(const uint8_t* map, const uint8_t* from, uint8_t* to, size_t size) {
  size_t head = (64 - (reinterpret_cast<uintptr_t>(to) & 63)) & 63;
  if (head > size) head = size;
  MapBytesScalar(map, from, to, head);
  return head;
}

template <bool kStream>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapBytesVbmi(const uint8_t* map, const uint8_t* from,
                                                                           uint8_t* to, size_t size) {
  const __m512i t0 = _mm512_loadu_si512(map);
  const __m512i t1 = _mm512_loadu_si512(map + 64);
  const __m512i t2 = _mm512_loadu_si512(map + 128);
  const __m512i t3 = _mm512_loadu_si512(map + 192);
  size_t i = kStream ? StreamHead(map, from, to, size) : 0;
  for (; i + 64 <= size; i += 64) {
    __m512i x = _mm512_loadu_si512(from + i);
    __m512i low_half = _mm512_permutex2var_epi8(t0, x, t1);
    __m512i high_half = _mm512_permutex2var_epi8(t2, x, t3);
    __mmask64 high = _mm512_movepi8_mask(x);
    __m512i result = _mm512_mask_blend_epi8(high, low_half, high_half);
    if constexpr (kStream) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), result);
    } else {
      _mm512_storeu_si512(to + i, result);
    }
  }
  if constexpr (kStream) _mm_sfence();
  MapBytesScalar(map, from + i, to + i, size - i);
}

// The table as the shuffle paths below look it up: each slice of 16 entries
// xored with the slice before, except the first of each half.
void ChainSlices(const uint8_t* map, uint8_t* chained) {
  for (int i = 0; i < 256; ++i) chained[i] = i % 128 < 16 ? map[i] : map[i] ^ map[i - 16];
}

// A byte shuffle looks up 16 entries and gives 0 where the index byte has its
// top bit set, so the table takes sixteen shuffles, one per slice of 16
// entries. For slice k of the lower half the index is x - 16k, saturating as
// a signed byte: its low nibble is x's, and its top bit is clear exactly when
// 16k <= x < 128 (an x of 128 or more is negative and stays so). Each slice
// is stored as its xor with the slice before, so the shuffles of slices
// 0..7 xor to map[x] for x < 128 (slices above x's give 0, those up to it
// cancel down to x's own) and to 0 otherwise. Slices 8..15 do the same with
// the top bit of x flipped, and the two halves' answers are xored.
//
// The shuffles keep the vector units busy while the load units and integer
// units stand idle, so beside each vector more bytes go through a table in
// memory: sixteen through the table of pairs where there is one (a half
// more bytes for the same time), else eight one by one (a fifth more).
template <bool kStream, bool kPairs>
__attribute__((target("avx2"))) void MapBytesAvx2(const uint8_t* map, const uint16_t* pairs, const uint8_t* from,
                                                  uint8_t* to, size_t size) {
  uint8_t chained[256];
  ChainSlices(map, chained);
  __m256i slices[16];
  for (int k = 0; k < 16; ++k) {
    slices[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chained + 16 * k)));
  }
  const __m256i step = _mm256_set1_epi8(16);
  const __m256i top_bit = _mm256_set1_epi8(-128);
  constexpr size_t kVectors = 8;
  constexpr size_t kSideBytes = kPairs ? 16 : 8;  // looked up in memory beside each vector
  constexpr size_t kStep = kVectors * (32 + kSideBytes);
  size_t i = kStream ? StreamHead(map, from, to, size) : 0;
  for (; i + kStep <= size; i += kStep) {
    // Unrolled, so that no counter indexes the slices.
#pragma GCC unroll 8
    for (size_t v = 0; v < kVectors; ++v) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32 * v));
      __m256i low = x;
      __m256i high = _mm256_xor_si256(x, top_bit);
      __m256i result =
          _mm256_xor_si256(_mm256_shuffle_epi8(slices[0], low), _mm256_shuffle_epi8(slices[8], high));
#pragma GCC unroll 8
      for (int k = 1; k < 8; ++k) {
        low = _mm256_subs_epi8(low, step);
        high = _mm256_subs_epi8(high, step);
        result = _mm256_xor_si256(result, _mm256_xor_si256(_mm256_shuffle_epi8(slices[k], low),
                                                           _mm256_shuffle_epi8(slices[k + 8], high)));
      }
      if constexpr (kStream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 32 * v), result);
      } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 32 * v), result);
      }
      size_t side = i + 32 * kVectors + kSideBytes * v;
      if constexpr (kPairs) {
        MapEightBytes(pairs, from + side, to + side);
        MapEightBytes(pairs, from + side + 8, to + side + 8);
      } else {
        MapEightBytes(map, from + side, to + side);
      }
    }
  }
  if constexpr (kStream) _mm_sfence();
  if constexpr (kPairs) {
    MapBytesScalarInPairs(map, pairs, from + i, to + i, size - i);
  } else {
    MapBytesScalar(map, from + i, to + i, size - i);
  }
}

// The same sixteen shuffles over 64 bytes, for processors with 512-bit byte
// shuffles but without the byte permute (before Ice Lake). Three-way xors
// fold the slices' answers in one step each.
template <bool kStream>
__attribute__((target("avx512f,avx512bw"))) void MapBytesAvx512Bw(const uint8_t* map, const uint8_t* from,
                                                                   uint8_t* to, size_t size) {
  // Each slice in all four lanes, put together in memory: GCC 12 warns of
  // an uninitialised value inside the intrinsics that copy a lane.
  uint8_t chained[256];
  ChainSlices(map, chained);
  __m512i slices[16];
  alignas(64) uint8_t lanes[64];
  for (int k = 0; k < 16; ++k) {
    for (int lane = 0; lane < 4; ++lane) std::memcpy(lanes + 16 * lane, chained + 16 * k, 16);
    slices[k] = _mm512_load_si512(lanes);
  }
  const __m512i step = _mm512_set1_epi8(16);
  const __m512i top_bit = _mm512_set1_epi8(-128);
  constexpr int kXorOfThree = 0x96;
  size_t i = kStream ? StreamHead(map, from, to, size) : 0;
  for (; i + 64 <= size; i += 64) {
    const __m512i x = _mm512_loadu_si512(from + i);
    __m512i low = x;
    __m512i high = _mm512_xor_si512(x, top_bit);
    __m512i result = _mm512_xor_si512(_mm512_shuffle_epi8(slices[0], low), _mm512_shuffle_epi8(slices[8], high));
#pragma GCC unroll 8
    for (int k = 1; k < 8; ++k) {
      low = _mm512_subs_epi8(low, step);
      high = _mm512_subs_epi8(high, step);
      result = _mm512_ternarylogic_epi64(result, _mm512_shuffle_epi8(slices[k], low),
                                         _mm512_shuffle_epi8(slices[k + 8], high), kXorOfThree);
    }
    if constexpr (kStream) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), result);
    } else {
      _mm512_storeu_si512(to + i, result);
    }
  }
  if constexpr (kStream) _mm_sfence();
  MapBytesScalar(map, from + i, to + i, size - i);
}

bool ProcessorHas(DescramblePath path) {
  __builtin_cpu_init();
  switch (path) {
    case DescramblePath::kAvx2:
      return __builtin_cpu_supports("avx2");
    case DescramblePath::kAvx512Bw:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case DescramblePath::kAvx512Vbmi:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
    default:
      return true;
  }
}
#else
bool ProcessorHas(DescramblePath path) { return path == DescramblePath::kAuto || path == DescramblePath::kScalar; }
#endif

// Found once from what the processor offers.
DescramblePath BestPath() {
  static const DescramblePath best = ProcessorHas(DescramblePath::kAvx512Vbmi) ? DescramblePath::kAvx512Vbmi
                                     : ProcessorHas(DescramblePath::kAvx512Bw)   ? DescramblePath::kAvx512Bw
                                     : ProcessorHas(DescramblePath::kAvx2)       ? DescramblePath::kAvx2
                                                                                 : DescramblePath::kScalar;
  return best;
}

// Preload threads map bytes while the main thread may force a path.
std::atomic<DescramblePath> forced_path{DescramblePath::kAuto};

// `pairs` may be null: the paths that would use it look bytes up one by one.
void MapBytes(const uint8_t* map, const uint16_t* pairs, const uint8_t* from, uint8_t* to, size_t size,
              bool stream = false) {
  switch (ActiveDescramblePath()) {
#if VORLAX_X86_PATHS
    case DescramblePath::kAvx512Vbmi:
      stream ? MapBytesVbmi<true>(map, from, to, size) : MapBytesVbmi<false>(map, from, to, size);
      return;
    case DescramblePath::kAvx512Bw:
      stream ? MapBytesAvx512Bw<true>(map, from, to, size) : MapBytesAvx512Bw<false>(map, from, to, size);
      return;
    case DescramblePath::kAvx2:
      if (pairs) {
        stream ? MapBytesAvx2<true, true>(map, pairs, from, to, size)
               : MapBytesAvx2<false, true>(map, pairs, from, to, size);
      } else {
        stream ? MapBytesAvx2<true, false>(map, pairs, from, to, size)
               : MapBytesAvx2<false, false>(map, pairs, from, to, size);
      }
      return;
#endif
    default:
      pairs ? MapBytesScalarInPairs(map, pairs, from, to, size) : MapBytesScalar(map, from, to, size);
      return;
  }
}

const uint16_t* PairsOf(const SubstitutionTable& table) {
  return table.inverse_pairs.size() == 65536 ? table.inverse_pairs.data() : nullptr;
}

struct PathName {
  DescramblePath path;
  const char* name;
};
constexpr PathName kPathNames[] = {
    {DescramblePath::kAuto, "auto"},
    {DescramblePath::kScalar, "scalar"},
    {DescramblePath::kAvx2, "avx2"},
    {DescramblePath::kAvx512Bw, "avx512bw"},
    {DescramblePath::kAvx512Vbmi, "vbmi"},
};

}  // namespace

int32_t KeyHash(const std::string& key) {
  uint32_t h = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    uint32_t c = static_cast<uint8_t>(LowerAsciiChar(key[i]));
    h += c + (c << (i % 16));
  }
  // Sign fix: negative hashes are negated; -2147483648 stays as it is.
  int32_t signed_hash = static_cast<int32_t>(h);
  if (signed_hash < 0 && signed_hash != INT32_MIN) signed_hash = -signed_hash;
  return signed_hash;
}

void BuildSubstitutionTable(const std::string& key, SubstitutionTable& table) {
  int32_t h = KeyHash(key);
  uint16_t seed = h != 0 ? static_cast<uint16_t>(static_cast<uint32_t>(h) & 0xFFFFu)
                         : static_cast<uint16_t>(TickCount() & 0xFFFFu);
  ScrambleGenerator generator(seed);

  uint8_t* p = table.forward;
  for (int j = 0; j < 256; ++j) p[j] = static_cast<uint8_t>(j);
  int passes = 10 + (generator.Next() >> 13);
  for (int pass = 0; pass < passes; ++pass) {
    for (int j = 0; j < 256; ++j) {
      uint32_t r = generator.Next();
      uint32_t k = (r * 255u + 32768u) / 65536u;
      std::swap(p[j], p[k]);
    }
  }
  for (int k = 0; k < 256; ++k) table.inverse[p[k]] = static_cast<uint8_t>(k);
  BuildInversePairs(table);
}

void BuildInversePairs(SubstitutionTable& table) {
  table.inverse_pairs.resize(65536);
  for (uint32_t pair = 0; pair < 65536; ++pair) {
    table.inverse_pairs[pair] = static_cast<uint16_t>(table.inverse[pair & 0xFF] | (table.inverse[pair >> 8] << 8));
  }
}

SubstitutionTable MakeSubstitutionTable(const std::string& key) {
  SubstitutionTable table;
  BuildSubstitutionTable(key, table);
  return table;
}

std::string KeyFromName(const std::string& name) {
  size_t start = name.find_last_of("\\/");
  std::string base = start == std::string::npos ? name : name.substr(start + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  size_t minus = base.find('-');
  if (minus != std::string::npos) base.resize(minus);
  return base;
}

bool DescramblePathAvailable(DescramblePath path) { return ProcessorHas(path); }

bool ForceDescramblePath(DescramblePath path) {
  if (!DescramblePathAvailable(path)) return false;
  forced_path.store(path, std::memory_order_relaxed);
  return true;
}

DescramblePath ActiveDescramblePath() {
  DescramblePath forced = forced_path.load(std::memory_order_relaxed);
  return forced == DescramblePath::kAuto ? BestPath() : forced;
}

const char* DescramblePathName(DescramblePath path) {
  for (const PathName& entry : kPathNames) {
    if (entry.path == path) return entry.name;
  }
  return "?";
}

bool ParseDescramblePath(const std::string& name, DescramblePath& path) {
  for (const PathName& entry : kPathNames) {
    if (name == entry.name) {
      path = entry.path;
      return true;
    }
  }
  return false;
}

void Descramble(const SubstitutionTable& table, uint8_t* data, size_t size) {
  MapBytes(table.inverse, PairsOf(table), data, data, size);
}

void Scramble(const SubstitutionTable& table, uint8_t* data, size_t size) {
  MapBytes(table.forward, nullptr, data, data, size);
}

void DescrambleInto(const SubstitutionTable& table, const uint8_t* from, uint8_t* to, size_t size) {
  MapBytes(table.inverse, PairsOf(table), from, to, size, from != to);
}

}  // namespace vorlax
