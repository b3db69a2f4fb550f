// A byte and line reader over a file opened by name: through the catalogue
// (pack mode; the bytes are the cached asset's) or from disk with the
// search path (local-assets mode). The class loader and other text readers
// use it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace vorlax {

class AssetManager;
class LoadedAsset;

// Takes one text line from data[position, size): it ends at CR, LF, CR LF or
// the end of the data and is cut to capacity - 1 characters. True when a
// line end was met, false when the data ran out first.
bool TakeTextLine(const uint8_t* data, size_t size, size_t& position, std::string& line, size_t capacity);

class AssetSource {
 public:
  static constexpr size_t kMaxFileNameChars = 259;
  static constexpr size_t kDefaultLineCapacity = 1024;

  // Mode and search path as the manager was set up by start-up.
  explicit AssetSource(AssetManager& manager);
  AssetSource(AssetManager& manager, bool catalogue_mode, std::string search_path);
  // Must not outlive the manager.
  ~AssetSource();
  AssetSource(const AssetSource&) = delete;
  AssetSource& operator=(const AssetSource&) = delete;

  // True when the name was found; the read position is then at the start.
  bool Open(const std::string& name);

  // Little-endian reads; past the end they give 0 and set the end flag.
  uint32_t Read32();
  uint16_t Read16();
  uint8_t ReadByte();
  // Copies up to count bytes (none once the end flag is set); returns the count copied.
  size_t ReadBlock(void* destination, size_t count);
  // A line ending at CR, LF, CR LF or the end, cut to capacity - 1
  // characters. False when nothing was kept: an empty line reads like the end.
  bool ReadLine(std::string& line, size_t capacity = kDefaultLineCapacity);

  bool AtEnd() const { return at_end_; }
  bool OpenFailed() const { return open_failed_; }
  // Frees the data unless it is borrowed from a cached asset.
  void ReleaseData();
  const std::string& FileName() const { return file_name_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t position() const { return position_; }

 private:
  bool OpenFromCatalogue(const std::string& name);
  bool OpenFromDisk(const std::string& name);

  AssetManager& manager_;
  bool catalogue_mode_;
  std::string search_path_;
  std::string file_name_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  bool at_end_ = false;
  bool open_failed_ = false;
  // Borrowed data belongs to this asset, which holds a use count for us so
  // that eviction cannot free the bytes under the reader.
  LoadedAsset* borrowed_ = nullptr;
  std::unique_ptr<uint8_t[]> owned_;
};

}  // namespace vorlax
