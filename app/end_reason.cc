/*
 * Turns the facts left by an ended run into one line for standard error, or into nothing.
 * EndReason picks the error that ended the run and uses the recorded failure only if its number is
 * the same. It then hands that failure to the function for the printer, the companion file or the
 * viewed file. Those prefer the host's error to the DOS number, as it tells more, and Line gives
 * each text its prefix and newline.
 */
#include "app/end_reason.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/bad_name_reason.h"
#include "host/text/shell_quoted.h"
#include "services/errors/message_table.h"
#include "services/files/dos_names.h"
#include "services/run_error.h"

namespace kelto {
namespace {

constexpr std::string_view kCompanionFile = "standard.nam";

bool Is(uint16_t error, ErrorNumber number) {
  return error == static_cast<uint16_t>(number);
}

std::string Line(std::string_view text) {
  return "kelto: " + std::string(text) + "\n";
}

std::string PrinterReason(const HostFailure& failure) {
  std::string line = "cannot print to " + ShellQuoted(failure.name);
  // An error of 0 means that the host gave no reason, and strerror would then add a misleading
  // text.
  if (failure.host.error != 0) line += std::string(": ") + std::strerror(failure.host.error);
  return Line(line +
              " (the echo that Ctrl+PrtSc switches on; --printer=PATH names another "
              "place)");
}

std::string CompanionReason(const HostFailure& failure, const std::string& working_directory) {
  const std::string_view tail = "; kelto opens it at the start";
  // The file may be missing by the host's word or, with no host error, by the DOS number alone;
  // both get the same line.
  if (failure.host.error == ENOENT ||
      (failure.host.error == 0 && Is(failure.number, ErrorNumber::kFileNotFound))) {
    return Line(std::string(kCompanionFile) + ": not in the current directory (" +
                ShellQuoted(working_directory, Quoting::kWhereNeeded) + ")" + std::string(tail));
  }
  const std::string why = failure.host.error == EISDIR ? "it is a directory"
                          : failure.host.error != 0    ? std::strerror(failure.host.error)
                                                       : std::string(ErrorMessage(failure.number));
  return Line(std::string(kCompanionFile) + ": " + why + std::string(tail));
}

std::string FileReason(const HostFailure& failure, const EndFacts& facts) {
  // Must come first, since the lines below would otherwise quote an empty name.
  if (failure.name.empty()) return Line("no file name was given");
  const std::string name = ShellQuoted(failure.name);
  const int host_error = failure.host.error;
  if (host_error == EISDIR) return Line(name + " is a directory");
  if (host_error == ENOENT || host_error == ENOTDIR) {
    // A directory on the way, as often as the file itself: the host path says which.
    return Line(name + ": " + ShellQuoted(failure.host.path, Quoting::kWhereNeeded) + ": " +
                std::strerror(host_error));
  }
  // From here on the host error is 0, so only the DOS number is left to explain the refusal.
  if (host_error != 0) return Line(name + ": " + std::strerror(host_error));
  // The refusals that are DOS's own.
  if (Is(failure.number, ErrorNumber::kBadFileName)) {
    const std::string rule = BadNameRule(failure.name, facts.current_directory);
    std::string line = name + " is no DOS name";
    line += rule.empty() ? std::string(" (DOS refuses it)") : ": " + rule;
    // The alias is looked up whichever rule was broken, and is left out when the folder has no
    // entry of that name.
    if (const auto alias = NameToType(failure.name, facts.typed_folder_names)) {
      line += "; type " + ShellQuoted(*alias, Quoting::kWhereNeeded) + ", the name DOS knows it by";
    }
    return Line(line);
  }
  if (Is(failure.number, ErrorNumber::kDeviceUnavailable) ||
      Is(failure.number, ErrorNumber::kBadFileMode)) {
    // DOS's named devices are four letters and a colon, its drives one letter and a colon.
    if (failure.name.size() >= 5 && failure.name[4] == ':') {
      return Line(name + " names a DOS device that this machine does not have");
    }
    return Line(name + " names a drive that is not there (the only drive is C:)");
  }
  return Line(name + ": " + std::string(ErrorMessage(failure.number)));
}

}  // namespace

std::optional<std::string> EndReason(const EndFacts& facts) {
  // A break (its id is above every error number) ends as the user asked.
  const uint16_t reported = facts.reported_error < 0x8000 ? facts.reported_error : 0;
  // The reported error goes before the trapped one. With a break and no trapped error both are 0,
  // and nothing is said.
  const uint16_t ending = reported != 0 ? reported : facts.trapped_error;
  if (ending == 0) return std::nullopt;
  const std::optional<HostFailure>& failure = facts.failure;
  // The last failure may be an earlier one that the program got over; a different number shows
  // that it did not end the run.
  const bool told = failure && failure->number == ending;
  // Stands before the test of page_shown, because a printer failure is told even after pages were
  // shown.
  if (told && failure->subject == HostFailure::Subject::kPrinter) return PrinterReason(*failure);
  if (reported == 0 && facts.page_shown) return std::nullopt;
  if (!told) {
    // Asks for the reported error, not `ending`, so the same number from the trap stays silent.
    if (Is(reported, ErrorNumber::kInputPastEndOfFile)) {
      return Line(
          "the standard input ended before the file name was complete (a name ends "
          "with CR)");
    }
    return std::nullopt;
  }
  // The whole name is compared, so a file of this name typed with a folder goes to FileReason.
  if (SameWithoutCase(failure->name, kCompanionFile)) {
    return CompanionReason(*failure, facts.working_directory);
  }
  return FileReason(*failure, facts);
}

}  // namespace kelto
