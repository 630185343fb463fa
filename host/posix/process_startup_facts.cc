/*
 * Adds the process's stack limit to the facts read from the environment; an unlimited or
 * unreadable limit leaves that fact as ReadStartupFacts set it.
 */
#include "host/posix/process_startup_facts.h"

#include <sys/resource.h>

namespace kelto {

StartupFacts ReadProcessStartupFacts(char** environment) {
  StartupFacts facts = ReadStartupFacts(environment);
  struct rlimit stack;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
    facts.enough_memory_for_stack = stack.rlim_cur >= kMinimumStack;
  }
  return facts;
}

}  // namespace kelto
