// Pumping window messages. The window layer registers the pump; until a window
// exists there is nothing to pump.
#pragma once
#include <functional>

namespace vorlax {

// Returns false when a quit message was seen.
using MessagePump = std::function<bool()>;
void SetMessagePump(MessagePump pump);
void SetIdleHook(std::function<void()> hook);
// Dispatches every pending message (false when a quit message was met), then calls the idle hook.
bool PumpMessages();

}  // namespace vorlax
