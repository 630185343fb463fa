// Why a typed name is no DOS name, in the words of the one rule it breaks, and the alias that
// reaches the host file the user meant. Pure functions of the name and of the folder's names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelto {

// The rule that `typed` (the answer at the name prompt, or FILE) breaks, walked as the path
// shaping walks it, first fault first: "the character ';' at place 5 is one DOS refuses in a
// name". `current_directory` is the current directory's DOS form ("" for the root), whose
// length counts for a relative name. Empty when the name breaks none.
std::string BadNameRule(std::string_view typed, std::string_view current_directory);

// The last component of `typed`, and the folder part before it ("" for none).
std::string_view LastComponent(std::string_view typed);
std::string_view FolderPart(std::string_view typed);

// The name to type for the entry of `names` (the typed name's folder) that the last component
// of `typed` names exactly or but for letter case: its alias or its upper-case form.
std::optional<std::string> NameToType(std::string_view typed, std::span<const std::string> names);

}  // namespace kelto
