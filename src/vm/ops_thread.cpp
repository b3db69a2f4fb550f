#include "vm/interpreter.h"

namespace vorlax {

void RegisterThreadOps(Interpreter&) {}

}  // namespace vorlax
