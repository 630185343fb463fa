/*
 * Looks a component up by listing its directory at each call, keeping "cannot be listed" apart
 * from "no match".
 */
#include "services/files/host_directories.h"

#include "services/files/dos_names.h"

namespace kelto {

std::optional<std::string> HostDirectories::FindEntryIn(const std::string& directory,
                                                        std::string_view component) const {
  const std::optional<std::vector<std::string>> names = List(directory);
  if (!names) return std::nullopt;
  return FindEntry(*names, component);
}

}  // namespace kelto
