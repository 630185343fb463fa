// The names of one host directory as a DOS program sees them: a host name that is not a valid
// DOS name is reached through a short alias, made as FAT file systems make theirs. Aliases are
// derived from the directory's names, so one can change when a name that sorts before it
// appears in the same directory. Pure functions of the names.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

// Whether two names are the same but for the case of their ASCII letters, as DOS compares them.
bool SameWithoutCase(std::string_view a, std::string_view b);

// A name that the path shaping keeps unchanged apart from letter case, and that can be typed:
// a base of 1 to 8 characters, at most one dot, an extension of at most 3, printable ASCII only,
// no blank, no character that the shaping refuses, no wildcard, not beginning with a dot.
bool IsValidDosName(std::string_view name);

struct AliasedName {
  std::string host_name;
  std::string alias;  // upper case, at most 8 + 3 characters
  bool operator==(const AliasedName&) const = default;
};

// The aliases of those of `names` (the entries of one directory) that are not valid DOS names,
// in byte order of the host names. Within a base and extension N counts from 1 in that order,
// skipping an alias that equals a valid name there (without regard to case) or one already given.
std::vector<AliasedName> ShortAliases(std::span<const std::string> names);

// Those of ShortAliases(names) whose alias begins with `first` and has the extension `extension`
// (upper case; empty for none), found without sorting the other names: an alias can equal only
// one that begins and ends as it does, so the others do not change these.
std::vector<AliasedName> ShortAliasesLike(std::span<const std::string> names, char first,
                                          std::string_view extension);

// The entry among `names` that a shaped DOS component reaches: the exact name, or the name
// without an empty extension ("NAME." is also "NAME"); else the first in byte order that differs
// from one of these only in letter case; else the name whose alias it is (without regard to
// case). Empty when none does.
std::string FindEntry(std::span<const std::string> names, std::string_view component);

// The name through which FindEntry reaches `entry` of `names`: its alias, or a valid name in
// upper case, or (when another entry would take the upper-case form) the entry as it is.
std::string ShortNameOf(std::span<const std::string> names, const std::string& entry);

}  // namespace kelto
