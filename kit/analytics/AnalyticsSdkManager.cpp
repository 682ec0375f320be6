/*
 * Instantiates the settings object, when one is set, before AnalyticsHost::Initialize runs, so the
 * copy already exists by then.
 */
#include "kit/analytics/AnalyticsSdkManager.h"

#include "engine/services/Analytics.h"

ENGINE_REGISTER_COMPONENT(kit::AnalyticsSdkManager);

namespace kit {

void AnalyticsSdkManager::OnCreate() {
    if (!m_analyticsSettingsTemplate.Empty())
        engine::Instantiate(m_analyticsSettingsTemplate, &GetTransform());
    engine::services::AnalyticsHost::Initialize();
}

}  // namespace kit
