// A file's bytes mapped into memory, read-only. The pages come from the
// system's file cache as they are touched, without the copy a read makes,
// which is what loading large scrambled assets is bound by.
//
// The file must not shrink while it is mapped: the system signals a touch
// past its end. Packs are the game's own files, opened read-only.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax::platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole file at an expanded path (NativePath applies). False when
  // it cannot be opened or mapped; an empty file maps to no bytes.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return open_; }
  const uint8_t* data() const { return data_; }
  int64_t size() const { return size_; }

 private:
  bool open_ = false;
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace vorlax::platform
