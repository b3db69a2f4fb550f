#include "debug/debug_host.h"

#include "platform/clock.h"

namespace vorlax {

// Front-ends that deliver commands from their own thread or window only need
// the stop loop to come round now and then.
void DebugHost::WaitForInput() { SleepMilliseconds(10); }

}  // namespace vorlax
