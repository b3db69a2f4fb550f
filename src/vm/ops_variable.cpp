#include "vm/interpreter.h"

namespace vorlax {

void RegisterVariableOps(Interpreter&) {}

}  // namespace vorlax
