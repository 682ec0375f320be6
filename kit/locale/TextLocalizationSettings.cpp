/*
 * Registers the settings record with the engine's type reflection.
 */
#include "kit/locale/TextLocalizationSettings.h"

namespace kit {

ENGINE_REGISTER_RECORD(kit::TextLocalizationSettings);

}  // namespace kit
