/*
 * Loads the "plume" shared library from the given folder and calls its entry export to get the
 * front-end's DebugHost; any failure gives null.
 */
#include "host/front_end_library.h"

#include "debug/debug_host.h"

namespace vorlax {

DebugHost* FrontEndLibrary::Load(const std::string& executable_folder) {
  std::string folder = executable_folder;
  // A trailing backslash becomes a slash and a missing separator is added, so "bin\" and "bin"
  // both give "bin/".
  if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!library_.Load(folder + SharedLibraryFileName("plume"))) return nullptr;
  using PreInit = DebugHost* (*)();
  void* symbol = library_.FindSymbol(kEntryName);
  if (!symbol) return nullptr;
  return reinterpret_cast<PreInit>(symbol)();
}

void FrontEndLibrary::Unload() { library_.Unload(); }

}  // namespace vorlax
