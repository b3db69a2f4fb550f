/*
 * Gives the platform layer's single shared state object, made on first use.
 */
#include "platform/process_state.h"

namespace vorlax::platform {

ProcessState& ProcessState::Instance() {
  static ProcessState state;
  return state;
}

}  // namespace vorlax::platform
