// The PNG writer's module, kelto-png.so: zlib is loaded with it, only when screenshots are
// asked for, so that a viewing without them starts without it. Nothing
// thrown inside it crosses into the program, whose C++ run time is its own.
#pragma once

#include <cstddef>

#include "services/display/display_state.h"

namespace kelto {

// Writes the screen as WriteScreenPng does; false, with the reason in `reason`, when it cannot.
using WriteScreenPngEntry = bool (*)(const char* path, const DisplayState* screen, char* reason,
                                     size_t reason_size);
inline constexpr char kWriteScreenPngEntryName[] = "kelto_write_screen_png";

}  // namespace kelto
