// Starting and stopping SDL's video subsystem, shared by the window and the
// message boxes so both set SDL up the same way.
#pragma once

namespace vorlax::platform {

// Sets the hints every SDL start needs (SDL leaves SIGINT alone, so Ctrl+C
// stays with the console debugger; closing the window is a close request,
// not a quit) and starts video. False when no video driver can start.
bool StartSdlVideo();
// Balances one successful StartSdlVideo.
void StopSdlVideo();

}  // namespace vorlax::platform
