/*
 * Finds the working directory at the first need, unless one was set before, and answers the
 * current directory of C: from it.
 */
#include "services/files/walked_dos_drive.h"

namespace kelto {

const WorkingDirectory* WalkedDosDrive::Working() const {
  // The flag is separate because an empty working_ is also an answer, which is kept and not looked
  // up again.
  if (!working_read_) {
    working_ = ReadWorkingDirectory(directories());
    working_read_ = true;
  }
  return working_ ? &*working_ : nullptr;
}

std::optional<std::string> WalkedDosDrive::CurrentDirectory(char drive) const {
  const WorkingDirectory* working = Working();
  if (drive != 'C' || working == nullptr || !working->FitsDos()) return std::nullopt;
  return working->dos_form;
}

}  // namespace kelto
