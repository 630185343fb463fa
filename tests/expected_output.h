// What the program writes to a redirected standard output, piece by piece, for the end-to-end
// tests to compare byte for byte.
#pragma once

#include <string>

namespace kelto::testing {

inline constexpr char kStartLine[] = "Hit CTRL + C at any time to Quit!\r\n";
inline constexpr char kPagePrompt[] = "Press any key to Continue: \r\n";
inline constexpr char kEndOfFile[] = "End of File!!\r\n";

// The name prompt with the answer written again at Enter, and its line end.
inline std::string Prompted(const std::string& answer) {
  return "Enter File Name: " + answer + "\r\n";
}

inline std::string Pages(int count) {
  std::string pages;
  for (int i = 0; i < count; ++i) pages += kPagePrompt;
  return pages;
}

// A viewing of `name` to its end: 58 pages, then "End of File!!".
inline std::string WholeViewing(const std::string& name) {
  return kStartLine + Prompted(name) + Pages(58) + kEndOfFile;
}

// The report of an untrapped error raised at `location` ("SSSS:OOOO").
inline std::string Report(const std::string& message, const std::string& location) {
  return "\r\n" + message + " in line No line number in module KELTO    at address " + location +
         "\r\n";
}

}  // namespace kelto::testing
