#pragma once
// Small pieces the skin screens share.
#include "engine/core/GameObject.h"
#include "kit/ads/IRewardedAdButton.h"

namespace kit {

/// The rewarded button component on `obj` (whichever implementation the content put there); null with a
/// log line when there is none.
IRewardedAdButton* FindRewardedButton(engine::GameObject* obj);

}  // namespace kit
