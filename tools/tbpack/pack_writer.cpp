/*
 * Writes one pack file at a time. Open picks the scrambling table from the pack's file name, an
 * optional WriteKeyName switches to the table of a named key and records that name, and WriteAsset
 * writes the record header, fixed words, masked names and scrambled payload. Errors are sticky:
 * the first message stays in error_, every later write fails, and Open resets it. Position counts
 * the bytes written so far.
 */
#include "tbpack/pack_writer.h"

#include <algorithm>

#include "assets/pack_format.h"
#include "text/format.h"

namespace vorlax {

namespace {

// Little-endian: 0x01020304 gives 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Payloads are scrambled through this much scratch at a time.
constexpr size_t kScrambleChunk = 1 << 20;

}  // namespace

std::string PackWriter::CheckName(const std::string& text, const char* what) {
  if (text.size() > static_cast<size_t>(kPackMaxNameChars)) {
    return FormatText("%s is longer than %d characters", what, kPackMaxNameChars);
  }
  if (text.find('\0') != std::string::npos) return FormatText("%s holds a NUL byte", what);
  // 0xB7 would be stored as 0, which the reader takes for the end of the name.
  if (text.find(static_cast<char>(kPackNameMask)) != std::string::npos) {
    return FormatText("%s holds the byte 0xB7, which cannot be stored", what);
  }
  return {};
}

bool PackWriter::Fail(const std::string& message) {
  // Keeps only the first message, so error() names the step that actually failed.
  if (!failed_) error_ = message;
  failed_ = true;
  return false;
}

bool PackWriter::Put(const void* bytes, size_t n) {
  if (failed_) return false;
  if (n == 0) return true;
  if (stream_.Write(bytes, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) {
    return Fail(FormatText("cannot write %s", path_.c_str()));
  }
  // Position only advances after a complete write, so it equals the bytes actually in the file.
  position_ += static_cast<int64_t>(n);
  return true;
}

bool PackWriter::UseKey(const std::string& key_name) {
  std::string key = KeyFromName(key_name);
  // A key hashing to 0 is refused and leaves the previous table in place.
  if (KeyHash(key) == 0) {
    return Fail(FormatText("the key \"%s\" gives no reproducible table (it needs a name before the first minus sign)",
                           key.c_str()));
  }
  BuildSubstitutionTable(key, table_);
  return true;
}

bool PackWriter::Open(const std::string& path) {
  path_ = path;
  error_.clear();
  failed_ = false;
  position_ = 0;
  // Runs before the file is created, so a rejected name creates no file.
  if (!UseKey(path)) return false;
  if (!stream_.Open("", path.c_str(), kModeWrite)) return Fail(FormatText("cannot create %s", path.c_str()));
  return true;
}

bool PackWriter::WriteKeyName(const std::string& key_name) {
  std::string problem = CheckName(key_name, "key name");
  if (!problem.empty()) return Fail(problem);
  // The table switches before the record is written. The record itself is written plainly, and
  // every later payload uses the new key.
  if (!UseKey(key_name)) return false;
  std::vector<uint8_t> record;
  PutWord(record, kPackRecordMagic);
  PutWord(record, kPackKindKeyName);
  PutWord(record, static_cast<uint32_t>(key_name.size() + 1));
  record.insert(record.end(), key_name.begin(), key_name.end());
  record.push_back(0);
  return Put(record.data(), record.size());
}

bool PackWriter::WriteAsset(int32_t id, int32_t type, const std::string& file_name, const std::string& symbol,
                            const uint8_t* payload, size_t size) {
  if (failed_) return false;
  std::string problem = CheckName(file_name, "file name");
  if (problem.empty()) problem = CheckName(symbol, "symbol");
  if (!problem.empty()) return Fail(problem);
  // Keeps the size within a 32-bit word.
  if (size > static_cast<size_t>(INT32_MAX)) return Fail(FormatText("%s is 2 GiB or larger", file_name.c_str()));

  // The length word counts the body after the 12-byte header; the thirteen
  // words nobody interprets are written as 0.
  uint64_t body = kPackAssetFixedBytes + file_name.size() + 1 + symbol.size() + 1 + size;
  std::vector<uint8_t> record;
  PutWord(record, kPackRecordMagic);
  PutWord(record, kPackKindAsset);
  PutWord(record, static_cast<uint32_t>(body));
  PutWord(record, static_cast<uint32_t>(id));
  PutWord(record, static_cast<uint32_t>(type));
  PutWord(record, static_cast<uint32_t>(size));
  for (int i = 0; i < kPackUnusedWords; ++i) PutWord(record, 0);
  // Each name byte is XORed with the mask, and the NUL after each name is written unmasked as the
  // terminator.
  for (char c : file_name) record.push_back(static_cast<uint8_t>(c) ^ kPackNameMask);
  record.push_back(0);
  for (char c : symbol) record.push_back(static_cast<uint8_t>(c) ^ kPackNameMask);
  record.push_back(0);
  if (!Put(record.data(), record.size())) return false;

  // Copies the payload into scratch_ one chunk at a time and scrambles the copy, so the caller's
  // bytes stay unchanged. For example, 2.5 MiB goes out in three writes.
  for (size_t done = 0; done < size;) {
    size_t n = std::min(kScrambleChunk, size - done);
    scratch_.assign(payload + done, payload + done + n);
    Scramble(table_, scratch_.data(), n);
    if (!Put(scratch_.data(), n)) return false;
    done += n;
  }
  return true;
}

bool PackWriter::WriteRecord(uint32_t kind, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> record;
  PutWord(record, kPackRecordMagic);
  PutWord(record, kind);
  PutWord(record, static_cast<uint32_t>(body.size()));
  record.insert(record.end(), body.begin(), body.end());
  return Put(record.data(), record.size());
}

bool PackWriter::Close() {
  if (stream_.IsOpen()) stream_.Close();
  // Returns false after any earlier failure, even when closing succeeds.
  return !failed_;
}

}  // namespace vorlax
