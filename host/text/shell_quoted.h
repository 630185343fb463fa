// Names and arguments as every message on standard error quotes them: in the shell's own
// quoting, the way GNU coreutils' "shell-escape" style writes it. A name's bytes never reach a
// terminal as a control code (no byte 0x00-0x1F or 0x7F, no C1 control, no invalid UTF-8), and
// the quoted text, pasted into a shell, names the same bytes again:
//
//   data.bin               'data.bin'
//   it's                   "it's"
//   missing-ESC]0;x BEL    'missing-'$'\033'']0;x'$'\a'
//   a byte 0x9B            $'\233'
#pragma once

#include <string>
#include <string_view>

namespace kelto {

enum class Quoting {
  kAlways,       // 'data.bin': a name within a sentence
  kWhereNeeded,  // data.bin, but 'my file': a name that stands on its own, such as a path
};

// Characters outside ASCII are shown as they are only where the user's locale (LC_ALL,
// LC_CTYPE, LANG) is UTF-8 and they are valid UTF-8 that is no control or format code; every
// other byte from 0x80 on is escaped.
std::string ShellQuoted(std::string_view text, Quoting quoting = Quoting::kAlways);

// The same with the locale's choice made by the caller, for the tests.
std::string ShellQuoted(std::string_view text, Quoting quoting, bool utf8_shown);

}  // namespace kelto
