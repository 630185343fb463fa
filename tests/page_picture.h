// A page as a picture of the screen shows it, for the end-to-end tests.
#pragma once

#include <cstddef>

#include "services/display/screen_image.h"

namespace kelto::testing {

inline constexpr size_t kPageSize = 572;  // the bytes of one block
inline constexpr Rgb kBlack{0, 0, 0};     // a 1 bit
inline constexpr Rgb kBlue{0, 0, 170};    // a 0 bit

}  // namespace kelto::testing
