// Fixture for the layer check: the machine reaching up into the debugger.
#include "debug/debug_controller.h"
