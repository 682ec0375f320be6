#pragma once
// Starts the analytics SDK (which also serves the remote variables) when created, with a copy of its
// settings object under itself.
#include "engine/content/Template.h"

namespace kit {

class AnalyticsSdkManager : public engine::Component {
  public:
    /// The analytics SDK's settings object; optional.
    engine::AssetRef<engine::Template> m_analyticsSettingsTemplate;

    static void Reflect(engine::TypeBuilder<AnalyticsSdkManager>& t) {
        t.Field("m_analyticsSettingsTemplate", &AnalyticsSdkManager::m_analyticsSettingsTemplate);
    }

  protected:
    void OnCreate() override;
};

}  // namespace kit
