// Ending the process.
#pragma once

namespace vorlax {

// Flushes the standard streams and ends the process with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace vorlax
