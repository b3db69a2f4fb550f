/*
 * Gives readers one cursor over a named file's bytes, either borrowed from the manager's cached
 * asset or read whole from disk into an owned buffer. Open first releases what the previous open
 * held, then fills data_ and size_ through one of the two paths. The read calls all advance
 * position_ and set the end flag when the data runs out. A borrowed asset carries a use count from
 * Open until ReleaseData, which runs on the next Open and in the destructor.
 */
#include "assets/asset_source.h"

#include <cstring>
#include <new>

#include "assets/asset_manager.h"
#include "messages/messages.h"
#include "platform/file_stream.h"
#include "platform/paths.h"

namespace vorlax {

AssetSource::AssetSource(AssetManager& manager)
    : AssetSource(manager, manager.pack_mode(), manager.search_path()) {}

AssetSource::AssetSource(AssetManager& manager, bool catalogue_mode, std::string search_path)
    : manager_(manager), catalogue_mode_(catalogue_mode), search_path_(std::move(search_path)) {}

AssetSource::~AssetSource() { ReleaseData(); }

void AssetSource::ReleaseData() {
  if (borrowed_) {
    if (borrowed_->use_count > 0) --borrowed_->use_count;
    borrowed_ = nullptr;
  }
  owned_.reset();
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
}

bool AssetSource::Open(const std::string& name) {
  ReleaseData();
  // Both open paths use the name cut to 259 characters, and FileName reports the cut form.
  file_name_ = name.substr(0, kMaxFileNameChars);
  at_end_ = false;
  open_failed_ = false;
  bool opened = catalogue_mode_ ? OpenFromCatalogue(file_name_) : OpenFromDisk(file_name_);
  open_failed_ = !opened;
  return opened;
}

bool AssetSource::OpenFromCatalogue(const std::string& name) {
  LoadedAsset* asset = manager_.GetByFileName(name);
  if (!asset) return false;
  // Held until ReleaseData lowers it again, so the asset is not removable while this reader uses
  // its bytes.
  ++asset->use_count;
  borrowed_ = asset;
  data_ = asset->bytes();
  size_ = asset->size;
  return true;
}

bool AssetSource::OpenFromDisk(const std::string& name) {
  if (manager_.load_logging()) LogLoading("Loading Asset %s\n", name.c_str());

  // The name as written first, then each folder of the search path in order.
  std::string found;
  // With search path "a;b" and name "x.ini", the tries are "x.ini", "a\x.ini", then "b\x.ini"; the
  // first that exists wins.
  if (FileExists(name)) {
    found = name;
  } else {
    size_t start = 0;
    // The <= lets the text after the last ';' be taken; an empty path yields one empty entry and
    // the loop ends.
    while (found.empty() && start <= search_path_.size()) {
      size_t end = search_path_.find(';', start);
      if (end == std::string::npos) end = search_path_.size();
      std::string folder = search_path_.substr(start, end - start);
      // An empty entry (";;" or a trailing ';') names no folder.
      if (!folder.empty()) {
        std::string candidate = folder + "\\" + name;
        if (FileExists(candidate)) found = candidate;
      }
      start = end + 1;
    }
  }
  if (found.empty()) return false;

  FileStream stream;
  if (!stream.Open("", found.c_str(), kModeRead)) return false;
  int64_t size = stream.Size();
  if (size < 0) return false;
  // An empty file gets a one-byte buffer so data_ is not null, and the read below is skipped.
  owned_.reset(new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!owned_) return false;
  int64_t got = size > 0 ? stream.Read(owned_.get(), size) : 0;
  // A short read frees the buffer, leaving data_ null and size_ 0 from the release at the start of
  // Open.
  if (got != size) {
    owned_.reset();
    return false;
  }
  data_ = owned_.get();
  size_ = static_cast<size_t>(size);
  return true;
}

uint8_t AssetSource::ReadByte() {
  if (position_ >= size_) {
    at_end_ = true;
    return 0;
  }
  return data_[position_++];
}

uint16_t AssetSource::Read16() {
  uint16_t low = ReadByte();
  uint16_t high = ReadByte();
  // Low byte first: bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(low | high << 8);
}

uint32_t AssetSource::Read32() {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(ReadByte()) << shift;
  return value;
}

size_t AssetSource::ReadBlock(void* destination, size_t count) {
  if (at_end_) return 0;
  size_t remaining = position_ < size_ ? size_ - position_ : 0;
  size_t n = count < remaining ? count : remaining;
  if (n > 0) std::memcpy(destination, data_ + position_, n);
  position_ += n;
  // Unlike ReadByte, which sets the flag only when reading past the end, this sets it on reaching
  // the last byte.
  if (position_ >= size_) at_end_ = true;
  return n;
}

bool TakeTextLine(const uint8_t* data, size_t size, size_t& position, std::string& line, size_t capacity) {
  line.clear();
  while (position < size) {
    uint8_t c = data[position++];
    if (c == '\n') return true;
    if (c == '\r') {
      // CR LF is one line end; a lone CR ends the line by itself.
      if (position < size && data[position] == '\n') ++position;
      return true;
    }
    // Characters beyond the capacity are consumed but dropped: capacity 4 turns "abcdef\n" into
    // "abc", with position just after the LF.
    if (line.size() + 1 < capacity) line.push_back(static_cast<char>(c));
  }
  return false;
}

bool AssetSource::ReadLine(std::string& line, size_t capacity) {
  // Running into the end (not a line end) sets the end flag, so that loops
  // testing AtEnd() stop.
  if (!TakeTextLine(data_, size_, position_, line, capacity)) at_end_ = true;
  return !line.empty();
}

}  // namespace vorlax
