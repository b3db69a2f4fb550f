// Group 60000: the system library. The INIPrefs calls of the group live in
// prefs_calls.cpp; the group's table joins them.
#include <vector>

#include "natives/native_groups.h"

namespace vorlax {

NativeCallTable SystemCalls() {
  static const std::vector<NativeCallEntry> calls = [] {
    std::vector<NativeCallEntry> all;
    for (NativeCallTable part : {PrefsCalls()}) all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return calls;
}

}  // namespace vorlax
