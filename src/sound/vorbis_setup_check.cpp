/*
 * Scans Ogg Vorbis data for a setup header that declares a codebook with zero dimensions.
 * HasZeroDimensionCodebook splits the bytes into pages with libogg and follows each logical stream
 * from its beginning-of-stream page. It hands each stream's third packet to
 * SetupHeaderHasZeroDimensionCodebook, which walks the codebooks in order with a BitReader.
 * CheckCodebook consumes exactly one codebook's bits, so the next codebook starts where it stops.
 */
#include "sound/vorbis_setup_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace vorlax {
namespace {

// Vorbis packs bits from the least significant end of each byte.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // False once the bits ran out (the value is then 0).
  bool Read(int count, uint64_t& value) {
    value = 0;
    // When the bits run out, the position jumps to the end, so every later Read or Skip of one or
    // more bits also fails.
    if (static_cast<uint64_t>(count) > Left()) {
      position_ = bytes_.size() * 8;
      return false;
    }
    for (int i = 0; i < count; ++i, ++position_) {
      // Bits are taken from the low end of each byte first: reading 3 bits from the byte 0x05
      // gives 1, 0, 1, which is the value 5.
      uint64_t bit = (bytes_[position_ / 8] >> (position_ % 8)) & 1u;
      value |= bit << i;
    }
    return true;
  }
  // Skips bits without reading them; false when there are not that many.
  bool Skip(uint64_t count) {
    if (count > Left()) return false;
    position_ += count;
    return true;
  }

 private:
  uint64_t Left() const { return bytes_.size() * 8 - position_; }

  std::span<const uint8_t> bytes_;
  uint64_t position_ = 0;
};

int BitsFor(uint64_t value) {
  int bits = 0;
  while (value) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// The largest r with r^dimensions <= entries (dimensions >= 1).
uint64_t Lookup1Values(uint64_t entries, uint64_t dimensions) {
  auto fits = [&](uint64_t r) {
    uint64_t product = 1;
    for (uint64_t i = 0; i < dimensions; ++i) {
      // This divides before it multiplies, so the product never overflows: product > entries / r
      // means that product * r would exceed entries.
      if (product > entries / r) return false;
      product *= r;
    }
    return product <= entries;
  };
  uint64_t low = 1, high = entries + 1;  // fits(low) holds for entries >= 1; fits(high) does not
  // The search keeps fits(low) true and fits(high) false. For 10 entries in 2 dimensions it ends
  // with low 3, since 9 <= 10 < 16.
  while (high - low > 1) {
    uint64_t middle = low + (high - low) / 2;
    if (fits(middle)) low = middle;
    else high = middle;
  }
  return low;
}

enum class Codebook { kFine, kZeroDimensions, kUnreadable };

Codebook CheckCodebook(BitReader& bits) {
  uint64_t sync, dimensions, entries, ordered;
  if (!bits.Read(24, sync) || sync != 0x564342) return Codebook::kUnreadable;
  if (!bits.Read(16, dimensions) || !bits.Read(24, entries) || !bits.Read(1, ordered)) return Codebook::kUnreadable;
  // This is reported as soon as the count is read, before the length table and the lookup table
  // are walked.
  if (dimensions == 0) return Codebook::kZeroDimensions;

  uint64_t value;
  if (ordered) {
    // The 5-bit starting length is read and discarded. Each run count then takes as many bits as
    // the remaining entries need: with 10 entries and 4 already counted, it reads BitsFor(6) = 3
    // bits.
    if (!bits.Read(5, value)) return Codebook::kUnreadable;
    uint64_t entry = 0;
    while (entry < entries) {
      if (!bits.Read(BitsFor(entries - entry), value)) return Codebook::kUnreadable;
      entry += value;
    }
    if (entry > entries) return Codebook::kUnreadable;
  } else {
    uint64_t sparse;
    if (!bits.Read(1, sparse)) return Codebook::kUnreadable;
    for (uint64_t i = 0; i < entries; ++i) {
      uint64_t used = 1;
      if (sparse && !bits.Read(1, used)) return Codebook::kUnreadable;
      if (used && !bits.Skip(5)) return Codebook::kUnreadable;
    }
  }

  uint64_t lookup;
  if (!bits.Read(4, lookup)) return Codebook::kUnreadable;
  if (lookup == 0) return Codebook::kFine;
  if (lookup > 2) return Codebook::kUnreadable;
  uint64_t value_bits, sequence;
  // Skips the 64 bits of the minimum and delta values. The stored value width is one less than the
  // real width, hence the increment.
  if (!bits.Skip(64) || !bits.Read(4, value_bits) || !bits.Read(1, sequence)) return Codebook::kUnreadable;
  ++value_bits;
  uint64_t values = 0;
  if (lookup == 1) {
    if (entries == 0) return Codebook::kUnreadable;
    // Zero entries were refused above because the search needs at least one entry. For example, 10
    // entries in 2 dimensions give 3 values.
    values = Lookup1Values(entries, dimensions);
  } else {
    values = entries * dimensions;  // both under 2^24: no overflow
  }
  return bits.Skip(values * value_bits) ? Codebook::kFine : Codebook::kUnreadable;
}

}  // namespace

bool SetupHeaderHasZeroDimensionCodebook(std::span<const uint8_t> packet) {
  if (packet.size() < 7 || packet[0] != 5 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
  BitReader bits(packet.subspan(7));
  uint64_t count;
  if (!bits.Read(8, count)) return false;
  // The stored count is one less than the number of codebooks, hence <=.
  for (uint64_t i = 0; i <= count; ++i) {
    Codebook book = CheckCodebook(bits);
    if (book == Codebook::kZeroDimensions) return true;
    if (book == Codebook::kUnreadable) return false;
  }
  return false;
}

bool HasZeroDimensionCodebook(std::span<const uint8_t> bytes) {
  // Pages are found and checked as libvorbisfile finds them (libogg's sync);
  // each logical stream's third packet is its setup header.
  struct Stream {
    ogg_stream_state state;
    int packets = 0;
    explicit Stream(int serial) { ogg_stream_init(&state, serial); }
    ~Stream() { ogg_stream_clear(&state); }
  };
  std::map<int, std::unique_ptr<Stream>> streams;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool found = false;
  // Input goes to libogg in pieces of at most 64 KiB, and only when no complete page is left in
  // its buffer.
  const size_t kFeed = 1 << 16;
  size_t fed = 0;
  while (!found) {
    ogg_page page;
    int result = ogg_sync_pageout(&sync, &page);
    if (result == 0) {
      if (fed == bytes.size()) break;
      size_t count = std::min(kFeed, bytes.size() - fed);
      char* buffer = ogg_sync_buffer(&sync, static_cast<long>(count));
      if (!buffer) break;
      std::memcpy(buffer, bytes.data() + fed, count);
      ogg_sync_wrote(&sync, static_cast<long>(count));
      fed += count;
      continue;
    }
    if (result < 0) continue;  // skipped bytes before a page
    const int serial = ogg_page_serialno(&page);
    auto known = streams.find(serial);
    if (ogg_page_bos(&page)) {
      streams[serial] = std::make_unique<Stream>(serial);  // a chain may reuse a serial
      known = streams.find(serial);
    }
    // Pages whose serial was never opened by a beginning-of-stream page are ignored, as are pages
    // after a stream's setup header.
    if (known == streams.end() || known->second->packets >= 3) continue;
    Stream& stream = *known->second;
    ogg_stream_pagein(&stream.state, &page);
    ogg_packet packet;
    int got;
    while (stream.packets < 3 && (got = ogg_stream_packetout(&stream.state, &packet)) != 0) {
      // A negative result marks a gap in the stream and is not counted as a packet.
      if (got < 0) continue;
      if (++stream.packets == 3 &&
          SetupHeaderHasZeroDimensionCodebook(std::span<const uint8_t>(packet.packet, static_cast<size_t>(packet.bytes))))
        found = true;
    }
  }
  ogg_sync_clear(&sync);
  return found;
}

}  // namespace vorlax
