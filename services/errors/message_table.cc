/*
 * Turns a 16-bit id into its text by binary search in one constant table. The search needs the
 * rows in ascending order of id, which is checked at compile time, so a new row put in the wrong
 * place stops the build. Error numbers are first mapped onto table ids and then take the same
 * path. A lookup changes no state, and an id without a row gets a fallback text instead of a
 * failure.
 */
#include "services/errors/message_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/run_error.h"

namespace kelto {
namespace {

// The text is a view of a string literal, so what a lookup hands out stays valid for the whole
// run.
struct Message {
  uint16_t id;
  std::string_view text;
};

// clang-format off
constexpr std::array kMessages = std::to_array<Message>({
    {0x1002, "Syntax error"},
    {0x1003, "RETURN without GOSUB"},
    {0x1004, "Out of DATA"},
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1013, "No RESUME"},
    {0x1014, "RESUME without error"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1027, "CASE ELSE expected"},
    {0x1028, "Variable required"},
    {0x1032, "FIELD overflow"},
    {0x1033, "Internal error"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1038, "FIELD statement active"},
    {0x1039, "Device I/O error"},
    {0x103A, "File already exists"},
    {0x103B, "Bad record length"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1045, "Communication-buffer overflow"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104A, "Rename across disks"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
});
// clang-format on

static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Message& a, const Message& b) { return a.id < b.id; }));

}  // namespace

// The search stops at the first row whose id is not below the one asked for, which need not be the
// same id: 1008h has no row and stops at 1009h. The fallback is one more call of this function,
// and it ends only because the fallback id has a row of its own; that row must stay.
std::string_view MessageText(uint16_t id) {
  const auto found = std::lower_bound(kMessages.begin(), kMessages.end(), id,
                                      [](const Message& m, uint16_t key) { return m.id < key; });
  // The end test comes first, since an id above the last row, such as 9805h, leaves no row to
  // read.
  if (found != kMessages.end() && found->id == id) return found->text;
  return MessageText(message_id::kUnprintableError);
}

// Error 53 is 35h and reads row 1035h, "File not found"; 9000h is above FFh and is looked up
// unchanged.
std::string_view ErrorMessage(uint16_t error) {
  return MessageText(error <= 0xFF ? static_cast<uint16_t>(message_id::kOrdinaryBase + error)
                                   : error);
}

}  // namespace kelto
