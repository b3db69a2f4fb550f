#include "vm/interpreter.h"

namespace vorlax {

void RegisterControlOps(Interpreter&) {}

}  // namespace vorlax
