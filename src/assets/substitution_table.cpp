#include "assets/substitution_table.h"

#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VORLAX_HAVE_VBMI 1
#else
#define VORLAX_HAVE_VBMI 0
#endif

#include "platform/clock.h"
#include "text/text_compare.h"
#include "platform/file_stream.h"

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

#if VORLAX_HAVE_VBMI
// The whole 256-byte table sits in four 64-byte registers: two two-register
// byte permutes look up 64 bytes at once (low 7 bits of each byte), and the
// top bit picks which half's answer to keep.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapBytesVbmi(const uint8_t* map, const uint8_t* from,
                                                                           uint8_t* to, size_t size) {
  const __m512i t0 = _mm512_loadu_si512(map);
  const __m512i t1 = _mm512_loadu_si512(map + 64);
  const __m512i t2 = _mm512_loadu_si512(map + 128);
  const __m512i t3 = _mm512_loadu_si512(map + 192);
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    __m512i x = _mm512_loadu_si512(from + i);
    __m512i low_half = _mm512_permutex2var_epi8(t0, x, t1);
    __m512i high_half = _mm512_permutex2var_epi8(t2, x, t3);
    __mmask64 high = _mm512_movepi8_mask(x);
    _mm512_storeu_si512(to + i, _mm512_mask_blend_epi8(high, low_half, high_half));
  }
  MapBytesScalar(map, from + i, to + i, size - i);
}
#endif

using MapBytesFunction = void (*)(const uint8_t*, const uint8_t*, uint8_t*, size_t);

// Chosen once from what the processor offers.
MapBytesFunction ChooseMapBytes() {
#if VORLAX_HAVE_VBMI
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")) return MapBytesVbmi;
#endif
  return MapBytesScalar;
}

void MapBytes(const uint8_t* map, const uint8_t* from, uint8_t* to, size_t size) {
  static const MapBytesFunction map_bytes = ChooseMapBytes();
  map_bytes(map, from, to, size);
}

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

void Descramble(const SubstitutionTable& table, uint8_t* data, size_t size) { MapBytes(table.inverse, data, data, size); }

void Scramble(const SubstitutionTable& table, uint8_t* data, size_t size) { MapBytes(table.forward, data, data, size); }

bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table) {
  if (!table) return size == 0 || stream.Read(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
  // The file is read into a small block that stays in the first-level cache
  // and descrambled from there into the asset: the asset's fresh memory is
  // written once, instead of being written by the read and then read and
  // written again by the descrambling.
  constexpr size_t kBlock = 16 * 1024;
  uint8_t staging[kBlock];
  for (size_t done = 0; done < size;) {
    size_t n = size - done < kBlock ? size - done : kBlock;
    if (stream.Read(staging, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) return false;
    MapBytes(table->inverse, staging, data + done, n);
    done += n;
  }
  return true;
}

}  // namespace vorlax
