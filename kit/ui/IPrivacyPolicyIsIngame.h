#pragma once
// Tells the consent banner whether the game is in play (it hides during a level).

namespace kit {

class IPrivacyPolicyIsIngame {
  public:
    virtual ~IPrivacyPolicyIsIngame() = default;
    virtual bool IsIngame() const = 0;
};

}  // namespace kit
