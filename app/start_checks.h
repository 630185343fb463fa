// What the file system is asked before the program starts, so that a --screenshots or
// --printer that cannot be written is refused at once rather than at the first picture or echo.
#pragma once

#include <filesystem>

namespace kelto {

// Makes the directory and its missing parents, and makes sure that files can be created in it
// (by creating one and removing it). What cannot be made or written is refused with
// CommandLineError, with the reason.
void CheckScreenshotDirectory(const std::filesystem::path& directory);

// Makes sure that the printer echo can go to `printer`: an existing file or device that can be
// written, or a new file in an existing directory (created only when the echo is first switched
// on). What cannot be written is refused with CommandLineError, with the reason; nothing is
// created.
void CheckPrinter(const std::filesystem::path& printer);

}  // namespace kelto
