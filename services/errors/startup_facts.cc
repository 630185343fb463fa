#include "services/errors/startup_facts.h"

#include <sys/resource.h>

#include <cstring>

#include "services/floating_point.h"

namespace kelto {
namespace {

// The main flow's frame and the deepest service call fit in far less, but below this a stack
// is too small to be trusted with them.
constexpr rlim_t kMinimumStack = 64 * 1024;

}  // namespace

StartupFacts ReadProcessStartupFacts(char** environment) {
  StartupFacts facts;
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "NO87=", 5) == 0) facts.no87 = std::string(*entry + 5);
  }
  struct rlimit stack;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
    facts.enough_memory_for_stack = stack.rlim_cur >= kMinimumStack;
  }
  facts.coprocessor_passes_test = HardwareFloatingPointPassesTest();
  return facts;
}

}  // namespace kelto
