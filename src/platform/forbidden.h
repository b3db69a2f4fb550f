// Forced into every translation unit outside platform/: the operating system
// is reached only through the platform layer, so the C library's direct
// routes to it are made compile errors here. The standard headers that
// declare them are included first so that their own declarations pass.
#pragma once
#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>
#include <stdio.h>
#include <stdlib.h>
#include <iostream>
#include <fstream>
#include <string>
#include <vector>
#include <memory>
#include <functional>
#include <algorithm>
#include <thread>
#include <mutex>
#include <atomic>
#include <chrono>
#endif

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC poison fopen freopen printf puts exit getenv system popen
#endif
