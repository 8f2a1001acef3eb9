// <windows.h> as every Windows-only file of the game takes it: without the min and max
// macros (they would break std::min, std::max and numeric_limits) and without the rarely
// used parts (sockets, cryptography, shell extensions), which also keeps the build quicker.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
