// What this process tells the run time at its start: its environment's NO87, its stack limit
// and the processor's arithmetic.
#pragma once

#include "services/errors/startup_facts.h"

namespace kelto {

StartupFacts ReadProcessStartupFacts(char** environment);

}  // namespace kelto
