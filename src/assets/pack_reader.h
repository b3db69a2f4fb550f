// Walks the records of a pack: the one place that understands the record
// layout, shared by the scan, the single-asset reader, the tools and the
// fuzz target.
#pragma once
#include <cstdint>
#include <string>

#include "assets/pack_format.h"
#include "platform/file_stream.h"

namespace vorlax {

enum class PackStep {
  kAsset,      // an asset entry; asset() holds it, the stream is at its payload
  kKeyName,    // a key-name record; key_name() holds its string
  kOther,      // a record of another kind, skipped by its length
  kEnd,        // the read position reached the end of the file
  kBadMagic,   // a record header with the wrong magic
  kTruncated,  // the file ends inside a record header or an entry's fixed words
};

struct PackAssetRecord {
  int64_t record_offset = 0;
  uint32_t length = 0;  // the header's length word (not used for reading)
  int32_t id = 0;
  int32_t type = 0;
  uint32_t size = 0;
  uint32_t unused[kPackUnusedWords] = {};
  std::string file_name;  // unmasked, at most 1023 characters
  std::string symbol;
  bool names_complete = true;  // false when the file ended before a name's NUL
  int64_t payload_offset = 0;
  // True when the whole payload lies inside the file.
  bool payload_complete = false;
};

class PackRecordReader {
 public:
  // The stream must be open; reading starts at start_offset.
  PackRecordReader(FileStream& stream, int64_t start_offset);

  // Reads the next record. After kAsset the stream stands at the payload; the
  // next call skips it whether or not the caller read it.
  PackStep Next();

  const PackAssetRecord& asset() const { return asset_; }
  const std::string& key_name() const { return key_name_; }
  uint32_t kind() const { return kind_; }
  uint32_t length() const { return length_; }
  // Where the record just returned (or the fault) begins.
  int64_t record_offset() const { return record_offset_; }
  int64_t file_size() const { return file_size_; }
  // After kAsset: the stream standing at the payload, for reading it.
  FileStream& stream() { return stream_; }

 private:
  bool ReadExact(void* buffer, int64_t n);
  // Reads a NUL-terminated string, unmasking it when asked; false when the
  // file ended before the NUL.
  bool ReadName(std::string& out, bool masked);

  FileStream& stream_;
  int64_t file_size_;
  int64_t position_;
  int64_t record_offset_ = 0;
  uint32_t kind_ = 0;
  uint32_t length_ = 0;
  PackAssetRecord asset_;
  std::string key_name_;
};

}  // namespace vorlax
