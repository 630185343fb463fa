/*
 * Wraps WriteScreenPng in an entry with a plain C name that returns false and a reason instead of
 * throwing, since an exception leaving a noexcept function would end the program.
 */
#include "host/png/png_module.h"

#include <cstdio>
#include <exception>

#include "host/png/png_file.h"
#include "host/text/shell_quoted.h"

extern "C" [[gnu::visibility("default")]] bool kelto_write_screen_png(
    const char* path, const kelto::DisplayState* screen, char* reason,
    size_t reason_size) noexcept {
  try {
    kelto::WriteScreenPng(path, *screen);
    return true;
  } catch (const std::exception& error) {
    // A message longer than the caller's buffer is cut to fit.
    std::snprintf(reason, reason_size, "%s", error.what());
  } catch (...) {
    std::snprintf(reason, reason_size, "%s: cannot be written", kelto::ShellQuoted(path).c_str());
  }
  return false;
}

// The entry has the type that the program calls it by.
[[maybe_unused]] static constexpr kelto::WriteScreenPngEntry kEntry = &kelto_write_screen_png;
