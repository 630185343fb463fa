// The texts of the errors and of the pieces of the reports, keyed by a 16-bit id whose high
// byte is a class (10h ordinary errors, 80h report pieces, 90h-98h fatal conditions).
#pragma once

#include <cstdint>
#include <string_view>

namespace kelto {

// The text of an id; an id without one reads as "Unprintable error".
std::string_view MessageText(uint16_t id);

// The message of an error number or fatal id, as CurrentError holds it: ordinary numbers
// 1..255 are looked up as 1000h + n.
std::string_view ErrorMessage(uint16_t error);

}  // namespace kelto
