#include "assets/substitution_table.h"

#include <utility>

#include "platform/clock.h"
#include "platform/file_stream.h"

namespace vorlax {

namespace {

uint8_t LowerAscii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// One table lookup per byte, no branches: the compiler unrolls this and keeps
// the table in L1.
void MapBytes(const uint8_t* map, uint8_t* data, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint8_t b0 = map[data[i]], b1 = map[data[i + 1]], b2 = map[data[i + 2]], b3 = map[data[i + 3]];
    uint8_t b4 = map[data[i + 4]], b5 = map[data[i + 5]], b6 = map[data[i + 6]], b7 = map[data[i + 7]];
    data[i] = b0;
    data[i + 1] = b1;
    data[i + 2] = b2;
    data[i + 3] = b3;
    data[i + 4] = b4;
    data[i + 5] = b5;
    data[i + 6] = b6;
    data[i + 7] = b7;
  }
  for (; i < size; ++i) data[i] = map[data[i]];
}

}  // namespace

int32_t KeyHash(const std::string& key) {
  uint32_t h = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    uint32_t c = LowerAscii(static_cast<uint8_t>(key[i]));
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

void Descramble(const SubstitutionTable& table, uint8_t* data, size_t size) { MapBytes(table.inverse, data, size); }

void Scramble(const SubstitutionTable& table, uint8_t* data, size_t size) { MapBytes(table.forward, data, size); }

bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table) {
  constexpr size_t kBlock = 128 * 1024;
  for (size_t done = 0; done < size;) {
    size_t n = size - done < kBlock ? size - done : kBlock;
    if (stream.Read(data + done, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) return false;
    if (table) Descramble(*table, data + done, n);
    done += n;
  }
  return true;
}

}  // namespace vorlax
