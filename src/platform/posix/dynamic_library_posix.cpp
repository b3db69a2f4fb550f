#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/file_io.h"

namespace vorlax {

DynamicLibrary::~DynamicLibrary() { Unload(); }

bool DynamicLibrary::Load(const std::string& path) {
  Unload();
  last_error_.clear();
  std::string native = platform::NativePath(path);
  if (native.empty()) {
    last_error_ = "empty library path";
    return false;
  }
  // A name without a folder would be looked for along the library search
  // path; the library is loaded from exactly this place, so anchor it.
  if (native.find('/') == std::string::npos) native = "./" + native;
  handle_ = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* error = ::dlerror();
    last_error_ = error ? error : "cannot load " + native;
    return false;
  }
  return true;
}

void* DynamicLibrary::FindSymbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void DynamicLibrary::Unload() {
  if (handle_) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
}

std::string SharedLibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

}  // namespace vorlax
