// What the run time stands on outside itself: standard input and output, the DOS drive and the
// printer. The process's own are made by the program (host/posix); tests hand in their own.
#pragma once

#include "services/files/dos_drive.h"
#include "services/keyboard/printer_port.h"
#include "services/standard_streams.h"

namespace kelto {

// Each outlives the run time it is handed to.
struct Machine {
  StandardStreams& streams;
  DosDrive& drive;
  PrinterPort& printer;
};

}  // namespace kelto
