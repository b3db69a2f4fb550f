#include "vm/interpreter.h"

namespace vorlax {

void RegisterStringOps(Interpreter&) {}

}  // namespace vorlax
