#pragma once
// Where the consent window keeps its answers. Setters change memory only; Save writes them.

namespace kit {

class IPrivacyPolicySaveData {
  public:
    virtual ~IPrivacyPolicySaveData() = default;
    virtual bool HasUserConsentAdvertising() const = 0;
    virtual bool HasUserConsentAnalytics() const = 0;
    virtual void SetHasUserConsentAdvertising(bool value) = 0;
    virtual void SetHasUserConsentAnalytics(bool value) = 0;
    virtual bool HasSeenPrivacyPolicy() const = 0;
    virtual void SetHasSeenPrivacyPolicy(bool value) = 0;
    virtual bool Save() = 0;
};

}  // namespace kit
