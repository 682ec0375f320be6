/*
 * Registers the component type and adds no behaviour of its own.
 */
#include "kit/behaviours/ObjectToNormalPlacer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::ObjectToNormalPlacer);

}  // namespace kit
