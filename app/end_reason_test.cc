/*
 * Runs EndReason over a table of ends and compares the whole line, or its absence, with the
 * expected one. The rows cover the companion file, typed names, the printer and the ends that need
 * no word. The expected texts hold strerror's English wording, so the test needs messages in that
 * language.
 */
#include "app/end_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelto {
namespace {

// The defaults describe a refusal by DOS itself: no errno and no host path. Rows with an errno
// pass it, and add the path only where the line shows it or the row is about a place on disk.
HostFailure FileFailure(const std::string& name, uint16_t number, int host_error = 0,
                        const std::string& host_path = "") {
  // The inner braces take the path before the errno, the reverse of this helper's parameters.
  return {HostFailure::Subject::kFile, number, name, {host_path, host_error}};
}

TEST(EndReasonTest, TheHostsFileAndTheHostsReason) {
  // Shared by two rows, one reported at the prompt and one trapped after pages, which must give
  // the same line.
  const HostFailure printer{HostFailure::Subject::kPrinter, 24, "/dev/lp0", {"/dev/lp0", ENOENT}};
  const struct {
    const char* what;
    // Fields a row doesn't name keep their defaults: error numbers 0, no page shown, no failure.
    EndFacts facts;
    // An empty optional means that no line may be given, which differs from an empty line.
    std::optional<std::string> line;
  } cases[] = {
      {"companion missing",
       {.reported_error = 53, .failure = FileFailure("standard.nam", 53, ENOENT, "/w/x")},
       "kelto: standard.nam: not in the current directory (/w); kelto opens it at the start\n"},
      {"companion a directory",
       {.reported_error = 70, .failure = FileFailure("standard.nam", 70, EISDIR, "/w/x")},
       "kelto: standard.nam: it is a directory; kelto opens it at the start\n"},
      {"a directory typed",
       {.trapped_error = 75, .failure = FileFailure("adir", 75, EISDIR, "/w/adir")},
       "kelto: 'adir' is a directory\n"},
      {"refused",
       {.trapped_error = 70, .failure = FileFailure("secret.bin", 70, EACCES)},
       "kelto: 'secret.bin': Permission denied\n"},
      {"a directory on the way missing",
       {.trapped_error = 76, .failure = FileFailure("no\\x.bin", 76, ENOENT, "/w/my no")},
       "kelto: 'no\\x.bin': '/w/my no': No such file or directory\n"},
      {"no name",
       {.trapped_error = 52, .failure = FileFailure("", 52)},
       "kelto: no file name was given\n"},
      {"another drive",
       {.trapped_error = 68, .failure = FileFailure("D:X", 68)},
       "kelto: 'D:X' names a drive that is not there (the only drive is C:)\n"},
      {"a DOS device",
       {.trapped_error = 54, .failure = FileFailure("LPT1:", 54)},
       "kelto: 'LPT1:' names a DOS device that this machine does not have\n"},
      {"the printer at the prompt",
       {.reported_error = 24, .failure = printer},
       "kelto: cannot print to '/dev/lp0': No such file or directory (the echo that Ctrl+PrtSc "
       "switches on; --printer=PATH names another place)\n"},
      {"the printer after pages",
       {.trapped_error = 24, .page_shown = true, .failure = printer},
       "kelto: cannot print to '/dev/lp0': No such file or directory (the echo that Ctrl+PrtSc "
       "switches on; --printer=PATH names another place)\n"},
      // Ends that need no word.
      {"the regular end", {.trapped_error = 6, .page_shown = true}, std::nullopt},
      {"a file failing after pages",
       {.trapped_error = 57, .page_shown = true, .failure = FileFailure("d.bin", 57, EIO)},
       std::nullopt},
      {"a break", {.reported_error = 0x800D}, std::nullopt},
      {"a failure that is not the one that ended it",
       {.reported_error = 62, .failure = FileFailure("adir", 75, EISDIR)},
       "kelto: the standard input ended before the file name was complete (a name ends with "
       "CR)\n"},
      {"an error with nothing to add", {.reported_error = 7}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since every row shares one EXPECT_EQ.
    SCOPED_TRACE(c.what);
    EndFacts facts = c.facts;
    // Set on a copy, as the table is const. Each row gets "/w", but only the line for the missing
    // companion shows it.
    facts.working_directory = "/w";
    EXPECT_EQ(EndReason(facts), c.line);
  }
}

}  // namespace
}  // namespace kelto
