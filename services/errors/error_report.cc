/*
 * Builds the closing error texts as strings and leaves writing them to the caller. The report is
 * joined from message table pieces, and the error number's range decides which pieces follow the
 * message.
 */
#include "services/errors/error_report.h"

#include <cstdio>

#include "services/errors/message_table.h"
#include "services/run_error.h"

namespace kelto {
namespace {

constexpr char kLineEnd[] = "\r\n";

std::string Hex4(uint16_t value) {
  // Four digits and the terminating zero; a 16-bit value never needs more.
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value);
  return digits;
}

}  // namespace

std::string FormatErrorReport(uint16_t error, CodeLocation location) {
  std::string report = kLineEnd;
  report += ErrorMessage(error);
  if (error < message_id::kNoLineNumber) {
    // The viewer's code carries no line numbers, so these pieces always stand together.
    report += MessageText(message_id::kIn);
    report += MessageText(message_id::kLine);
    report += MessageText(message_id::kNoLineNumber);
  }
  // Tested apart from the line number piece. From this id on the location is ignored, so callers
  // may pass an empty one.
  if (error < message_id::kRequiresDos210) {
    report += MessageText(message_id::kModule);
    report += kModuleName;
    report += MessageText(message_id::kAtAddress);
    report += Hex4(location.segment) + ":" + Hex4(location.offset);
  }
  report += kLineEnd;
  return report;
}

std::string FormatLowestLayerFailure(LowestLayerFailure failure) {
  // The stack overflow texts are the defaults; the other failure replaces both.
  const char* code = "R6000";
  const char* text = "- stack overflow";
  if (failure == LowestLayerFailure::kFloatingPointNotLoaded) {
    code = "R6002";
    text = "- floating point not loaded";
  }
  return std::string(kLineEnd) + "run-time error " + code + kLineEnd + text + kLineEnd;
}

}  // namespace kelto
