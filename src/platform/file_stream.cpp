/*
 * A `FileStream` reads and writes either an OS file through `FileHandle`, with a 4096-byte
 * read-ahead buffer, or a caller's memory block, which is read-only. `memory_` being non-null
 * selects the memory path, where `position_` and `last_index_` bound reads. The disk path keeps
 * `read_ahead_` and `read_ahead_pos_`, and every write or seek first hands unread buffered bytes
 * back to the OS position. `failed_` is set by `Close` and by zero-byte reads and cleared by opens
 * and successful seeks; `ReadUntil` refuses to run while it is set. Text writes turn every line
 * ending into CR LF.
 */
#include "platform/file_stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace vorlax {
namespace {

// Stands in for the caller's block when a memory stream is empty, so that an
// open memory stream always has a block.
constexpr uint8_t kEmptyBlock[1] = {0};
// Smaller reads refill this buffer; a request this large or larger, met with an empty buffer, goes
// straight to the OS.
constexpr int64_t kReadAheadSize = 4096;

// Relies on the modes being numbered contiguously from `kModeRead` to `kModeReadWrite`.
bool IsKnownMode(int mode) { return mode >= kModeRead && mode <= kModeReadWrite; }

}  // namespace

FileStream::~FileStream() { Close(); }

// Closes first, so a failed open leaves the stream closed. With list "a;;b" and name "x", the
// candidates are `ExpandPath` of "x", "a\x" and "b\x", tried in that order.
bool FileStream::Open(const char* folder_list, const char* name, int mode) {
  Close();
  if (!name || !IsKnownMode(mode)) return false;
  std::vector<std::string> candidates{ExpandPath(name)};
  if (folder_list) {
    std::string list = folder_list;
    size_t start = 0;
    // The `<=` lets the last entry, which has no ';' after it, be read. Setting start to size + 1
    // then ends the loop.
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      // An empty entry would join to "\name", the root folder: skip it.
      if (end > start) candidates.push_back(ExpandPath(list.substr(start, end - start) + "\\" + name));
      start = end + 1;
    }
  }
  for (const std::string& candidate : candidates) {
    // An empty expansion is skipped rather than opened.
    if (!candidate.empty() && file_.Open(candidate, mode)) {
      full_name_ = candidate;
      mode_ = mode;
      failed_ = false;
      return true;
    }
  }
  return false;
}

// Only the pointer is kept, so the block must outlive the stream. A size of 10 gives `last_index_`
// 9, and 0 gives -1. A null block of size 0 takes `kEmptyBlock`, so that `IsOpen` still sees
// `memory_` set.
bool FileStream::OpenMemory(const uint8_t* block, int64_t size, int mode) {
  Close();
  // A memory stream is read-only: writing modes are refused.
  if (mode != kModeRead && mode != kModeReadToo) return false;
  if (size < 0 || (!block && size > 0)) return false;
  memory_ = block ? block : kEmptyBlock;
  position_ = 0;
  last_index_ = size - 1;
  mode_ = mode;
  failed_ = false;
  return true;
}

// Setting `failed_` here is what makes `ReadUntil` return null on a closed stream.
void FileStream::Close() {
  file_.Close();
  memory_ = nullptr;
  position_ = 0;
  last_index_ = -1;
  full_name_.clear();
  read_ahead_.clear();
  read_ahead_pos_ = 0;
  failed_ = true;
}

bool FileStream::IsOpen() const { return memory_ != nullptr || file_.IsOpen(); }

// Serves bytes from the read-ahead buffer, refilling it when empty. A 10-byte read into an empty
// buffer fetches 4096 bytes and leaves 4086. A large request first drains what is buffered, then
// makes one direct OS read and stops, so a short OS read returns fewer bytes.
int64_t FileStream::ReadDisk(void* buffer, int64_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  while (total < n) {
    size_t available = read_ahead_.size() - read_ahead_pos_;
    if (available == 0) {
      read_ahead_.clear();
      read_ahead_pos_ = 0;
      int64_t wanted = n - total;
      if (wanted >= kReadAheadSize) {
        // Large reads go straight to the caller's buffer.
        int64_t got = file_.Read(out + total, wanted);
        if (got > 0) total += got;
        break;
      }
      read_ahead_.resize(kReadAheadSize);
      int64_t got = file_.Read(read_ahead_.data(), kReadAheadSize);
      // Shrinks to what was actually read; at end of file or on error the buffer is left empty and
      // the loop ends.
      read_ahead_.resize(got > 0 ? static_cast<size_t>(got) : 0);
      if (got <= 0) break;
      available = read_ahead_.size();
    }
    size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(available), n - total));
    std::memcpy(out + total, read_ahead_.data() + read_ahead_pos_, take);
    read_ahead_pos_ += take;
    total += static_cast<int64_t>(take);
  }
  return total;
}

// Seeks the OS file back over the unconsumed bytes so that its position matches the logical one.
// For example, 4096 buffered with 10 taken gives a seek of -4086.
void FileStream::DropReadAhead() {
  size_t remaining = read_ahead_.size() - read_ahead_pos_;
  if (remaining > 0) file_.Seek(-static_cast<int64_t>(remaining), SeekOrigin::kCurrent);
  read_ahead_.clear();
  read_ahead_pos_ = 0;
}

// Any read that yields no bytes sets `failed_`, including one at end of data.
int64_t FileStream::Read(void* buffer, int64_t n) {
  if (n <= 0 || !buffer) return 0;
  int64_t count = 0;
  if (memory_) {
    // Whatever Seek was given, only bytes inside the block are copied.
    int64_t remaining = (position_ >= 0 && position_ <= last_index_) ? last_index_ - position_ + 1 : 0;
    count = std::min(n, remaining);
    if (count > 0) {
      std::memcpy(buffer, memory_ + position_, static_cast<size_t>(count));
      position_ += count;
    }
  } else if (file_.IsOpen()) {
    count = ReadDisk(buffer, n);
  }
  if (count == 0) failed_ = true;
  return count;
}

// Disk only; it neither uses nor disturbs the read-ahead buffer or the position. Memory streams
// give 0.
int64_t FileStream::ReadAt(int64_t offset, void* buffer, int64_t n) const {
  if (memory_ || !file_.IsOpen()) return 0;
  return file_.ReadAt(offset, buffer, n);
}

// Little-endian. On a short read the missing bytes stay 0: asking for 32 bits with two bytes left
// yields just those two bytes' value. Any other width gives 0.
uint32_t FileStream::ReadBits(int n) {
  if (n != 8 && n != 16 && n != 32) return 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  Read(bytes, n / 8);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool FileStream::ReadByte(uint8_t& byte) { return Read(&byte, 1) == 1; }

// Steps back one byte in whichever place holds the position. When the buffer has nothing consumed
// to step back over, the OS file is realigned first and then moved back. `ReadUntil` relies on
// this after a CR.
void FileStream::UnreadByte() {
  if (memory_) {
    --position_;
  } else if (read_ahead_pos_ > 0) {
    --read_ahead_pos_;
  } else {
    DropReadAhead();
    file_.Seek(-1, SeekOrigin::kCurrent);
  }
}

int64_t FileStream::Write(const void* buffer, int64_t n) {
  // Memory streams refuse writes. Dropping the read-ahead makes the write land at the logical
  // position rather than past the buffered bytes.
  if (memory_ || !file_.IsOpen() || n <= 0 || !buffer) return 0;
  DropReadAhead();
  return file_.Write(buffer, n);
}

bool FileStream::WriteBits(uint32_t value, int n) {
  if (n != 8 && n != 16 && n != 32) return false;
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  // True only when every byte of the n/8 bytes, written little-endian, is written.
  return Write(bytes, n / 8) == n / 8;
}

// CR, LF and CR LF each become CR LF, so "a\r\nb\nc\r" is written as "a\r\nb\r\nc\r\n". The count
// returned is of the converted bytes, not of the input.
int64_t FileStream::WriteConverted(const std::string& text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      converted += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      converted += "\r\n";
    } else {
      converted += c;
    }
  }
  return Write(converted.data(), static_cast<int64_t>(converted.size()));
}

int64_t FileStream::WriteText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The formatted text is capped at `kMaxTextChars` before line endings are converted.
  std::string text = FormatTextV(format, args, kMaxTextChars);
  va_end(args);
  return WriteConverted(text);
}

int64_t FileStream::WriteTextString(const std::string& text) { return WriteConverted(text); }

// Reads up to `max_chars` bytes into `buffer`, or into `line_buffer_` when `buffer` is null, so
// the target must hold `max_chars` + 1 bytes. Line mode stops at LF, CR or CR LF, and string mode
// stops at NUL; terminators are consumed but not stored.
const char* FileStream::ReadUntil(char* buffer, int max_chars, bool line) {
  if (failed_ || !IsOpen()) return nullptr;
  char* out = buffer ? buffer : line_buffer_;
  int count = 0;
  bool ended = false;
  while (count < max_chars) {
    uint8_t c;
    if (!ReadByte(c)) break;
    if (line && c == '\n') {
      ended = true;
      break;
    }
    if (line && c == '\r') {
      uint8_t next;
      // A CR followed by anything but LF gives that byte back, so it starts the next read.
      if (ReadByte(next) && next != '\n') UnreadByte();
      ended = true;
      break;
    }
    if (!line && c == 0) {
      ended = true;
      break;
    }
    out[count++] = static_cast<char>(c);
  }
  out[count] = '\0';
  // Nothing left to read: no line, rather than a phantom empty one.
  if (count == 0 && !ended && failed_) return nullptr;
  return out;
}

// One less than the capacity leaves room for the terminating NUL.
const char* FileStream::ReadLine(char* buffer) { return ReadUntil(buffer, kLineCapacity - 1, true); }

// Size 0 means `kLineCapacity`, and the internal buffer caps the size at that. Size 5 reads at
// most 4 characters.
const char* FileStream::ReadString(char* buffer, int size) {
  if (size < 0) return nullptr;
  if (size == 0) size = kLineCapacity;
  if (!buffer && size > kLineCapacity) size = kLineCapacity;
  return ReadUntil(buffer, size - 1, false);
}

// On the memory path, a negative or overflowing target is refused. From the start or the current
// position a target past the end is allowed, and reads there copy nothing.
int64_t FileStream::Seek(int64_t distance, SeekOrigin origin) {
  if (!IsOpen()) return -1;
  if (memory_) {
    int64_t target = 0;
    bool overflow = false;
    switch (origin) {
      case SeekOrigin::kStart:
        target = distance;
        break;
      case SeekOrigin::kEnd:
        // From the end a memory stream must land on its data or just after
        // its last byte: the distance counts back from the last index.
        overflow = __builtin_sub_overflow(last_index_, distance, &target) || target > last_index_ + 1;
        break;
      case SeekOrigin::kCurrent:
        overflow = __builtin_add_overflow(position_, distance, &target);
        break;
      default:
        return -1;
    }
    if (overflow || target < 0) return -1;
    position_ = target;
    failed_ = false;
    return position_;
  }
  // Realigning first makes `kCurrent` count from the logical position, not from the end of the
  // buffered bytes.
  DropReadAhead();
  int64_t position = file_.Seek(distance, origin);
  if (position >= 0) failed_ = false;
  return position;
}

void FileStream::Rewind() { Seek(0, SeekOrigin::kStart); }

void FileStream::SeekEnd() { Seek(0, SeekOrigin::kEnd); }

// The OS position is ahead by the unconsumed buffered bytes, so those are subtracted.
int64_t FileStream::Tell() const {
  if (memory_) return position_;
  if (!file_.IsOpen()) return -1;
  int64_t position = file_.Tell();
  if (position < 0) return -1;
  return position - static_cast<int64_t>(read_ahead_.size() - read_ahead_pos_);
}

int64_t FileStream::Size() const {
  if (memory_) return last_index_ + 1;
  return file_.IsOpen() ? file_.Size() : 0;
}

// Rewinds first, then empties the file; memory streams cannot be truncated.
bool FileStream::Truncate() {
  if (memory_ || !file_.IsOpen()) return false;
  Rewind();
  return file_.Truncate(0);
}

}  // namespace vorlax
