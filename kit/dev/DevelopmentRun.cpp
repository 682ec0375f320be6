/*
 * Holds one shared flag, off until Set changes it.
 */
#include "kit/dev/DevelopmentRun.h"

namespace kit {

namespace {
bool s_on = false;
}

bool DevelopmentRun::IsOn() {
    return s_on;
}

void DevelopmentRun::Set(bool on) {
    s_on = on;
}

}  // namespace kit
