// fuzz-links: vorlax_prefs
// INI text from outside: the tree document, the boot options reader and the
// quick reader must take any bytes without crashing, and a document's text
// must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "prefs/prefs_document.h"
#include "prefs/quick_read.h"
#include "prefs/simple_ini.h"

namespace {

void WalkSections(vorlax::PrefsDocument& prefs) {
  // Visit every section reachable from the root by its path, and every line.
  for (int guard = 0; guard < 64; ++guard) {
    std::optional<std::string> line = prefs.NextLine();
    if (!line) break;
    if (!line->empty() && (*line)[0] == '[') {
      std::string name = line->substr(1);
      prefs.Get(name.c_str(), "k", "d");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  vorlax::PrefsDocument first;
  first.LoadMemory(bytes);
  std::string text = first.ToText();

  // Whatever the input, the written text is well formed and writes itself
  // back unchanged.
  vorlax::PrefsDocument second;
  if (second.LoadMemory(text) != vorlax::PrefsError::kOk) std::abort();
  if (second.ToText() != text) std::abort();

  WalkSections(first);
  first.SelectSection("/");
  if (const vorlax::PrefsNode* root = first.Root()) {
    for (const auto& child : root->children) {
      if (child->kind != vorlax::PrefsNodeKind::kSection) continue;
      std::string path = "/" + child->name;
      if (first.SelectSection(path.c_str()) == vorlax::PrefsError::kOk) WalkSections(first);
      first.Set(path.c_str(), "fuzzed", "1");
      first.DeleteSection(path.c_str());
      break;
    }
  }
  first.Set("a/b", "k", "v");
  first.Get("a:b", "k", nullptr);
  first.GetInteger("\\a\\b", "k", 0);
  first.ToText();

  vorlax::SimpleIni ini;
  ini.OpenMemory(data, size);
  ini.GetText("General", "BootClass", "");
  ini.GetText("General", "CompanyName", "");
  ini.GetInteger("General", "CoreDump", 0);

  vorlax::QuickReadValue(bytes, "a");
  vorlax::QuickReadValue(bytes, "speed");
  return 0;
}
