// The byte permutation that scrambles pack payloads. A writer stores
// forward[b] for every payload byte b; a reader recovers b as inverse[stored].
// Both sides derive the permutation from a key name, so a pack carries no
// table of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlax {

struct SubstitutionTable {
  uint8_t forward[256] = {};  // P: plain byte -> stored byte
  uint8_t inverse[256] = {};  // T: stored byte -> plain byte
  // T applied to two stored bytes at once, indexed by the pair as a
  // little-endian 16-bit number: 65536 entries, 128 KB. Halves the table
  // lookups of the paths that look bytes up one at a time. Built with the
  // table; a table filled by hand has none until BuildInversePairs, and is
  // looked up byte by byte.
  std::vector<uint16_t> inverse_pairs;
};

// The scrambling generator: state = (state * 25173 + 13849) mod 65536; each
// draw steps first and returns the new state.
class ScrambleGenerator {
 public:
  explicit ScrambleGenerator(uint16_t seed) : state_(seed) {}
  uint16_t Next() {
    state_ = static_cast<uint16_t>(state_ * 25173u + 13849u);
    return state_;
  }

 private:
  uint16_t state_;
};

// The key hash after its sign fix (the lower-cased key, each byte c at
// position i adding c + (c << (i % 16))). 0 only for keys whose table cannot
// be reproduced (the empty key among them).
int32_t KeyHash(const std::string& key);

// Builds the table from a key text. A hash of 0 seeds from the clock, so such
// a table differs from run to run.
void BuildSubstitutionTable(const std::string& key, SubstitutionTable& table);
SubstitutionTable MakeSubstitutionTable(const std::string& key);
// Fills inverse_pairs from inverse.
void BuildInversePairs(SubstitutionTable& table);

// The key a pack file name or a key-name record stands for: the name without
// folder and extension, cut before its first minus sign ("dir\game-000001.tb"
// keys as "game").
std::string KeyFromName(const std::string& name);

// How the bytes are mapped. kAuto takes the fastest the processor offers;
// the others exist so that tests and benchmarks can run each one on a
// machine that would pick another.
enum class DescramblePath { kAuto, kScalar, kAvx2, kAvx512Bw, kAvx512Vbmi };

// Whether this build and processor can run the path (kAuto and kScalar always).
bool DescramblePathAvailable(DescramblePath path);
// Makes every later mapping use the path; kAuto returns to the processor's
// choice. A path that is not available is refused: false, nothing changes.
bool ForceDescramblePath(DescramblePath path);
// The path mappings use now, never kAuto.
DescramblePath ActiveDescramblePath();
// "auto", "scalar", "avx2", "avx512bw", "vbmi", and back; false for any
// other name.
const char* DescramblePathName(DescramblePath path);
bool ParseDescramblePath(const std::string& name, DescramblePath& path);

// data[i] = inverse[data[i]] for every byte; and the writer's direction.
void Descramble(const SubstitutionTable& table, uint8_t* data, size_t size);
void Scramble(const SubstitutionTable& table, uint8_t* data, size_t size);
// to[i] = inverse[from[i]]; the blocks may be the same or apart, not
// partly overlapping. Apart, `to` is written past the cache where the
// processor allows: for filling large fresh memory that is not read again
// at once.
void DescrambleInto(const SubstitutionTable& table, const uint8_t* from, uint8_t* to, size_t size);

}  // namespace vorlax
