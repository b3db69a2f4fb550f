// Writes a PIE tile map from its records, every reserved field 0 and an
// object's extra-text flag 1 when it has one.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pie_file.h"

namespace vorlax {

std::vector<uint8_t> WritePieFile(const PieFile& file);

}  // namespace vorlax
