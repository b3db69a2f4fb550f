/*
 * Reads the General section of a boot options INI document into BootOptions, from a file, from
 * text or from a pack's payload. All three go through TakeGeneralSection.
 */
#include "host/boot_options.h"

#include "assets/pack_scan.h"
#include "prefs/simple_ini.h"

namespace vorlax {

namespace {

void TakeGeneralSection(const SimpleIni& ini, BootOptions& options) {
  options.company_name = ini.GetText("General", "CompanyName", options.company_name);
  options.boot_class_name = ini.GetText("General", "BootClass", options.boot_class_name);
  // CoreDump and CoreDumpFile fall back to fixed defaults rather than to the current values, so a
  // read resets them when their keys are absent.
  options.core_dump = ini.GetInteger("General", "CoreDump", 0);
  options.core_dump_file = ini.GetText("General", "CoreDumpFile", kDefaultCoreDumpFile);
}

}  // namespace

bool ReadBootOptionsFile(const std::string& path, BootOptions& options) {
  SimpleIni ini;
  if (!ini.OpenFile(path)) return false;
  TakeGeneralSection(ini, options);
  return true;
}

bool ReadBootOptionsText(const std::string& text, BootOptions& options) {
  SimpleIni ini;
  // Opening text is not checked, so this always returns true.
  ini.OpenMemory(text);
  TakeGeneralSection(ini, options);
  return true;
}

bool ReadPackBootOptions(const std::string& name, BootOptions& options) {
  std::optional<std::vector<uint8_t>> payload = ReadBootOptionsFromPacks(name);
  if (!payload) return false;
  SimpleIni ini;
  ini.OpenMemory(payload->data(), payload->size());
  TakeGeneralSection(ini, options);
  return true;
}

}  // namespace vorlax
