#include "vm/interpreter.h"

namespace vorlax {

void RegisterObjectOps(Interpreter&) {}

}  // namespace vorlax
