// Writes pack files the engine reads back byte for byte: asset entries with
// masked names and scrambled payloads, key-name records and records of other
// kinds. Used by tbpack and the tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/substitution_table.h"
#include "platform/file_stream.h"

namespace vorlax {

class PackWriter {
 public:
  PackWriter() = default;
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // Creates (or truncates) the file. Payloads are scrambled with the key the
  // reader will derive from the file's name; a pack whose key cannot give a
  // reproducible table (nothing before the minus sign) is refused.
  bool Open(const std::string& path);
  // Writes a key-name record and scrambles later payloads with its key.
  bool WriteKeyName(const std::string& key_name);
  // An asset entry. Names and symbols must not hold the bytes 0 or 0xB7 nor
  // exceed 1023 characters, and the payload must stay below 2 GiB.
  bool WriteAsset(int32_t id, int32_t type, const std::string& file_name, const std::string& symbol,
                  const uint8_t* payload, size_t size);
  bool WriteAsset(int32_t id, int32_t type, const std::string& file_name, const std::string& symbol,
                  const std::vector<uint8_t>& payload) {
    return WriteAsset(id, type, file_name, symbol, payload.data(), payload.size());
  }
  // A record of any kind with a raw body (the reader skips unknown kinds).
  bool WriteRecord(uint32_t kind, const std::vector<uint8_t>& body);
  // Flushes and closes; false when any write failed.
  bool Close();

  int64_t Position() const { return position_; }
  const std::string& error() const { return error_; }
  // Why a name or symbol cannot be stored, or empty when it can.
  static std::string CheckName(const std::string& text, const char* what);

 private:
  bool Fail(const std::string& message);
  bool Put(const void* bytes, size_t n);
  bool UseKey(const std::string& key_name);

  FileStream stream_;
  std::string path_;
  SubstitutionTable table_;
  std::vector<uint8_t> scratch_;
  int64_t position_ = 0;
  std::string error_;
  bool failed_ = false;
};

}  // namespace vorlax
