/*
 * Fills a StartupFacts from the environment and a test of the processor's arithmetic, leaving the
 * other fields at their defaults.
 */
#include "services/errors/startup_facts.h"

#include <cstring>

#include "services/floating_point.h"

namespace kelto {

StartupFacts ReadStartupFacts(char** environment) {
  StartupFacts facts;
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    // Matching the "=" too keeps out longer names such as NO87X.
    if (std::strncmp(*entry, "NO87=", 5) == 0) facts.no87 = std::string(*entry + 5);
  }
  facts.coprocessor_passes_test = HardwareFloatingPointPassesTest();
  return facts;
}

}  // namespace kelto
