// The debugger front-end library of debug mode 1 ("plume").
#pragma once
#include <string>

#include "platform/dynamic_library.h"

namespace vorlax {

class DebugHost;

class FrontEndLibrary {
 public:
  // The name of the export that hands out the front-end's DebugHost.
  static constexpr const char* kEntryName = "PlumePreInit";

  // Loads the library from the executable's folder only (never from a search
  // path) and asks it for its host. Null when the library or its export is
  // missing; the engine then debugs without a front-end.
  DebugHost* Load(const std::string& executable_folder);
  void Unload();
  bool IsLoaded() const { return library_.IsLoaded(); }

 private:
  DynamicLibrary library_;
};

}  // namespace vorlax
