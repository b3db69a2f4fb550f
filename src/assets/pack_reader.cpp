#include "assets/pack_reader.h"

namespace vorlax {

namespace {

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

PackRecordReader::PackRecordReader(FileStream& stream, int64_t start_offset)
    : stream_(stream), file_size_(stream.Size()), position_(start_offset < 0 ? 0 : start_offset) {}

bool PackRecordReader::ReadExact(void* buffer, int64_t n) { return stream_.Read(buffer, n) == n; }

bool PackRecordReader::ReadName(std::string& out, bool masked) {
  out.clear();
  // Read in small blocks and step back to just after the NUL: names are
  // short, and a byte-at-a-time read would cost a call per character.
  uint8_t block[64];
  while (true) {
    int64_t start = stream_.Tell();
    int64_t got = stream_.Read(block, sizeof block);
    if (got <= 0) return false;
    for (int64_t i = 0; i < got; ++i) {
      if (block[i] == 0) {
        stream_.Seek(start + i + 1, SeekOrigin::kStart);
        return true;
      }
      if (out.size() < static_cast<size_t>(kPackMaxNameChars)) {
        out.push_back(static_cast<char>(masked ? (block[i] ^ kPackNameMask) : block[i]));
      }
    }
  }
}

PackStep PackRecordReader::Next() {
  record_offset_ = position_;
  if (position_ >= file_size_) return PackStep::kEnd;
  stream_.Seek(position_, SeekOrigin::kStart);

  uint8_t header[kPackHeaderBytes];
  if (!ReadExact(header, sizeof header)) {
    position_ = file_size_;
    return PackStep::kTruncated;
  }
  if (Word(header) != kPackRecordMagic) return PackStep::kBadMagic;
  kind_ = Word(header + 4);
  length_ = Word(header + 8);

  if (kind_ == kPackKindAsset) {
    uint8_t fixed[kPackAssetFixedBytes];
    if (!ReadExact(fixed, sizeof fixed)) {
      position_ = file_size_;
      return PackStep::kTruncated;
    }
    asset_.record_offset = record_offset_;
    asset_.length = length_;
    asset_.id = static_cast<int32_t>(Word(fixed));
    asset_.type = static_cast<int32_t>(Word(fixed + 4));
    asset_.size = Word(fixed + 8);
    for (int i = 0; i < kPackUnusedWords; ++i) asset_.unused[i] = Word(fixed + 12 + 4 * i);
    asset_.names_complete = ReadName(asset_.file_name, true);
    if (asset_.names_complete) {
      asset_.names_complete = ReadName(asset_.symbol, true);
    } else {
      asset_.symbol.clear();
    }
    asset_.payload_offset = asset_.names_complete ? stream_.Tell() : file_size_;
    // The size is unsigned: a huge value moves past the end and ends the
    // walk instead of stepping backwards.
    asset_.payload_complete = static_cast<int64_t>(asset_.size) <= file_size_ - asset_.payload_offset;
    position_ = asset_.payload_offset + static_cast<int64_t>(asset_.size);
    stream_.Seek(asset_.payload_offset, SeekOrigin::kStart);
    return PackStep::kAsset;
  }
  if (kind_ == kPackKindKeyName) {
    // The length word is not used: the next record starts after the NUL.
    position_ = ReadName(key_name_, false) ? stream_.Tell() : file_size_;
    return PackStep::kKeyName;
  }
  position_ = record_offset_ + kPackHeaderBytes + static_cast<int64_t>(length_);
  return PackStep::kOther;
}

}  // namespace vorlax
