// Loading shared libraries at run time (the debugger front-end).
#pragma once
#include <string>

namespace vorlax {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads from exactly this path (no search path). False when it cannot be loaded.
  bool Load(const std::string& path);
  void* FindSymbol(const char* name) const;
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& LastError() const { return last_error_; }

 private:
  void* handle_ = nullptr;
  std::string last_error_;
};

// The file name of a library on this system: "plume" gives "plume.dll" on
// Windows and "libplume.so" on POSIX.
std::string SharedLibraryFileName(const std::string& base);

}  // namespace vorlax
