#include "vm/interpreter.h"

namespace vorlax {

void RegisterArithmeticOps(Interpreter&) {}

}  // namespace vorlax
