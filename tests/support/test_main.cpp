#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Every test program runs headless and in one time zone, however it is
// started (through CTest or by hand).
static void SetTestEnvironment() {
#ifdef _WIN32
  _putenv_s("VORLAX_HEADLESS", "1");
  _putenv_s("SDL_VIDEODRIVER", "dummy");
  _putenv_s("SDL_AUDIODRIVER", "dummy");
  _putenv_s("TZ", "UTC");
  _tzset();
#else
  setenv("VORLAX_HEADLESS", "1", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TZ", "UTC", 1);
  tzset();
#endif
}

int main(int argc, char** argv) {
  SetTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
