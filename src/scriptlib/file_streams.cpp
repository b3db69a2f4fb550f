/*
 * Keeps a table from integer handles to open streams and turns each script stream call into an
 * operation on the FileStream that a handle finds. Open, OpenMemory and OpenBlock each build an
 * Entry and pass it to Add, which hands out the next handle. Close and CloseAll take entries out
 * of the table, close their streams and run any release callback, and the destructor closes
 * whatever is left. Every other call starts with Find, so a handle not in the table gets that
 * call's empty result. A stream from OpenMemory reads from a byte copy held in its own Entry.
 */
#include "scriptlib/file_streams.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vorlax {
namespace {

// Saturates instead of wrapping: a position of 3,000,000,000 reports INT32_MAX.
int32_t ClampToInt32(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)); }

// Bytes between the position and the end; 0 past the end.
int64_t BytesLeft(const FileStream& stream) {
  const int64_t position = stream.Tell();
  const int64_t size = stream.Size();
  // A negative position also counts as nothing left; position 10 in a 25-byte stream leaves 15.
  return position < 0 || position >= size ? 0 : size - position;
}

}  // namespace

std::string WithCarriageReturns(const std::string& text) {
  std::string out;
  // Reserves about one extra byte per 16 for inserted CRs, so 160 bytes of text reserve 170.
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is; an LF at index 0 always gets a CR,
    // since nothing comes before it.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

FileStreams::~FileStreams() { CloseAll(); }

int32_t FileStreams::Add(Entry entry) {
  // Past the last int32 handle nothing more is opened rather than reusing one.
  if (next_handle_ == INT32_MAX) {
    // The entry is dropped here, so its release callback runs at once rather than never.
    if (entry.release) entry.release();
    return 0;
  }
  // Post-increment: the first call returns kFirstHandle, and handles only grow, so the emplace
  // below never meets an existing key.
  const int32_t handle = next_handle_++;
  streams_.emplace(handle, std::move(entry));
  return handle;
}

int32_t FileStreams::Open(const std::string& path, int32_t mode) {
  auto stream = std::make_unique<FileStream>();
  // Modes 1 and 3 both open for reading and writing; they differ only in where the position
  // starts.
  const int open_mode = (mode == 1 || mode == 3) ? kModeReadWrite : kModeRead;
  // On failure the unique_ptr destroys the unopened stream and the caller gets handle 0.
  if (path.empty() || !stream->Open(nullptr, path.c_str(), open_mode)) return 0;
  // Mode 1 starts at the end, so writes append.
  if (mode == 1) stream->SeekEnd();
  return Add(Entry{std::move(stream), {}, nullptr});
}

int32_t FileStreams::OpenMemory(std::span<const uint8_t> block, int32_t length) {
  if (length < 0) return 0;
  Entry entry;
  // A copy: the script may delete or grow its array while the stream lives.
  const size_t size = std::min(block.size(), static_cast<size_t>(length));
  entry.copy.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
  entry.stream = std::make_unique<FileStream>();
  // The stream points into entry.copy. Moving the Entry into the table moves the vector, which
  // keeps the same buffer, so that pointer stays valid.
  if (!entry.stream->OpenMemory(entry.copy.data(), static_cast<int64_t>(size), kModeRead)) return 0;
  return Add(std::move(entry));
}

int32_t FileStreams::OpenBlock(const uint8_t* bytes, int64_t size, int32_t asset_id, std::function<void()> release) {
  auto stream = std::make_unique<FileStream>();
  // No entry will hold the callback after a failure, so it runs here.
  if (!stream->OpenMemory(bytes, size, kModeRead)) {
    if (release) release();
    return 0;
  }
  stream->asset_id = asset_id;
  return Add(Entry{std::move(stream), {}, std::move(release)});
}

void FileStreams::Close(int32_t handle) {
  auto found = streams_.find(handle);
  if (found == streams_.end()) return;
  // The entry leaves the table before its stream closes and its callback runs, so the handle is
  // already gone by then.
  Entry entry = std::move(found->second);
  streams_.erase(found);
  entry.stream->Close();
  if (entry.release) entry.release();
}

// Close erases the first entry each time, so this loop empties the table in handle order without
// holding an iterator across an erase.
void FileStreams::CloseAll() {
  while (!streams_.empty()) Close(streams_.begin()->first);
}

FileStream* FileStreams::Find(int32_t handle) {
  auto found = streams_.find(handle);
  return found == streams_.end() ? nullptr : found->second.stream.get();
}

std::optional<std::string> FileStreams::ReadLine(int32_t handle) {
  FileStream* stream = Find(handle);
  if (!stream) return std::nullopt;
  char line[FileStream::kLineCapacity];
  // Reads into the stack buffer and returns null when there is no line; the text is copied into a
  // string before the buffer goes out of scope.
  const char* text = stream->ReadLine(line);
  if (!text) return std::nullopt;
  return std::string(text);
}

bool FileStreams::IsEof(int32_t handle) {
  FileStream* stream = Find(handle);
  // A failed stream counts as ended even while bytes remain.
  return !stream || stream->IsFailed() || BytesLeft(*stream) == 0;
}

void FileStreams::WriteString(int32_t handle, const std::string& text) {
  FileStream* stream = Find(handle);
  // Empty text writes nothing.
  if (!stream || text.empty()) return;
  const std::string bytes = WithCarriageReturns(text);
  stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void FileStreams::WriteBits(int32_t handle, int32_t bits, int32_t value) {
  // The value's bits pass through unchanged as unsigned, and the argument order is the reverse of
  // the script call's.
  if (FileStream* stream = Find(handle)) stream->WriteBits(static_cast<uint32_t>(value), bits);
}

int32_t FileStreams::ReadBits(int32_t handle, int32_t bits) {
  FileStream* stream = Find(handle);
  // A missing handle also gives 0, which looks the same as reading zero bits.
  return stream ? static_cast<int32_t>(stream->ReadBits(bits)) : 0;
}

void FileStreams::Seek(int32_t handle, int32_t offset, int32_t origin) {
  FileStream* stream = Find(handle);
  if (!stream || origin < 1 || origin > 3) return;
  // Script origins 1 to 3 map to SeekOrigin values 0 to 2.
  stream->Seek(offset, static_cast<SeekOrigin>(origin - 1));
}

int32_t FileStreams::Tell(int32_t handle) {
  FileStream* stream = Find(handle);
  return stream ? ClampToInt32(stream->Tell()) : -1;
}

BlockRead FileStreams::ReadBlock(int32_t handle, int32_t kind, int32_t count) {
  BlockRead result;
  result.kind = kind;
  FileStream* stream = Find(handle);
  // The status stays kNoStream.
  if (!stream) return result;
  if (kind != 1 && kind != 2 && kind != 4) {
    result.status = BlockRead::Status::kBadKind;
    return result;
  }
  // Only INT32 arrays (kind 2) use 4 bytes per element; BYTE and CHAR use 1.
  const int64_t element_size = kind == 2 ? 4 : 1;
  const int64_t left = BytesLeft(*stream);
  // -1 takes what is left; an INT32 array only whole elements of it.
  const int64_t elements = count == -1 ? std::min<int64_t>(left / element_size, INT32_MAX) : count;
  // This covers an explicit count of 0 or less, and count -1 on a stream with nothing left.
  if (elements <= 0) {
    result.status = BlockRead::Status::kEmpty;
    return result;
  }
  result.status = BlockRead::Status::kArray;
  result.elements = static_cast<int32_t>(elements);
  // Never more than the stream holds, however large the count: the array
  // itself is made by the caller, and the bytes not read stay zero there.
  result.bytes.resize(static_cast<size_t>(std::min(elements * element_size, left)));
  const int64_t got = stream->Read(result.bytes.data(), static_cast<int64_t>(result.bytes.size()));
  // A short read trims bytes to what was got, and a negative result leaves it empty.
  result.bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return result;
}

void FileStreams::WriteBlock(int32_t handle, std::span<const uint8_t> bytes) {
  FileStream* stream = Find(handle);
  // An empty span writes nothing.
  if (!stream || bytes.empty()) return;
  stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace vorlax
