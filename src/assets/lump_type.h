// Asset numbers and the lump type codes that say what an asset holds.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax {

using AssetId = int32_t;

enum LumpType : int32_t {
  kLumpImage = 1,
  kLumpCan = 2,
  kLumpZcl = 3,
  kLumpWav = 4,
  kLumpMp3 = 7,
  kLumpStr = 8,
  kLumpJpg = 9,
  kLumpData = 10,
  kLumpIni = 11,
  kLumpPng = 15,
  kLumpTin = 16,
  kLumpOgg = 17,
  kLumpPie = 18,
  kLumpOther = 1000,
};

// The code for a LUMP name ("LUMP_PNG", compared exactly) or, failing that,
// for a file name's extension (compared ignoring case); 1000 otherwise.
int32_t TypeFromName(const std::string& text);

// "LUMP_PNG" and its kin for the codes that have one, else empty.
std::string LumpName(int32_t type);
// The usual extension (".png") for the codes that have one, else empty.
std::string LumpExtension(int32_t type);
// The asset page's label ("PNG", "IMAGE"), empty for codes without one.
std::string LumpLabel(int32_t type);

}  // namespace vorlax
