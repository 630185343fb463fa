// The texts with which the program ends: the error report, the start-up failure forms and the
// lowest layer's run-time error form. Line ends are CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "services/services.h"

namespace kelto {

inline constexpr char kModuleName[] = "KELTO   ";  // eight characters

// A line end, the message, its location pieces as the id's range calls for, a line end.
std::string FormatErrorReport(uint16_t error, CodeLocation location);

// Failures of the lowest start-up layer, reported as "run-time error Rnnnn".
enum class LowestLayerFailure { kStackOverflow, kFloatingPointNotLoaded };
std::string FormatLowestLayerFailure(LowestLayerFailure failure);
inline constexpr int kLowestLayerExitCode = 255;

}  // namespace kelto
