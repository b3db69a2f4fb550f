#include "vm/interpreter.h"

namespace vorlax {

void RegisterArrayOps(Interpreter&) {}

}  // namespace vorlax
