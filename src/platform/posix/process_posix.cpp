#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace vorlax {

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace vorlax
