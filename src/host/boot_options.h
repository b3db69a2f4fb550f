// Boot options: the General section of the boot options document, which a
// game ships as asset 1 of its first pack or, on local assets, as
// "BootOptions.ini" in the current folder.
#pragma once
#include <string>

namespace vorlax {

inline constexpr const char* kDefaultCompanyName = "TobbleGames";
inline constexpr const char* kDefaultCoreDumpFile = "c:\\TBCoreDump.txt";
inline constexpr const char* kLocalBootOptionsFile = "BootOptions.ini";

struct BootOptions {
  std::string company_name = kDefaultCompanyName;
  // Empty until the command line or the options name a class.
  std::string boot_class_name;
  int core_dump = 0;
  // Empty when no boot options were read.
  std::string core_dump_file;
};

// Reads the General section from an INI file over `options`; keys that are
// missing keep the current company and class, CoreDump 0 and the default
// core dump file. False (options unchanged) when the file cannot be read.
bool ReadBootOptionsFile(const std::string& path, BootOptions& options);
// The same over INI text in memory.
bool ReadBootOptionsText(const std::string& text, BootOptions& options);

// Pack mode reads the options from asset 1 of "<name>-000000.tb" (or
// "<name>-000000001.tb"); false (options unchanged) when neither has it.
bool ReadPackBootOptions(const std::string& name, BootOptions& options);

// The core dump flag: the boot options' value when it is non-zero; only
// otherwise is the user setting General/CoreDump consulted.
template <typename UserSetting>
int ResolveCoreDump(int from_boot_options, UserSetting&& user_setting) {
  if (from_boot_options != 0) return from_boot_options;
  return user_setting();
}

}  // namespace vorlax
