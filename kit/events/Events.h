#pragma once
// Every event of the game with its identifier and payload. Payload fields are set by the sender after
// construction.
#include <cstdint>
#include <string>

#include "kit/events/BaseEvent.h"

namespace kit {

enum class CurrencyType : int32_t { Coin = 0, Key = 1, ThrowingKnifeAmmo = 2 };

struct CurrencyDisplayEventData {
    int64_t newAmount = 0;  ///< balance after the change
    int64_t amountAdded = 0;
    float delay = 0;  ///< seconds before the display reacts
};

enum class MessageBoxResponse : int32_t { None = 0, OK = 1, Cancel = 2, Yes = 4, No = 8 };
enum class AdError : int32_t { FailedToLoadAd = 0, FailedToShowAd = 1, FailedToGetReward = 2, Timeout = 3 };
enum class BannerAdEventType : int32_t { Loaded = 0, FailedToLoad = 1, Clicked = 2 };

/// What the advertising SDK reports when it has initialised.
struct AdSdkConfiguration {
    bool consentApplies = false;  ///< the user is in a region where consent must be asked
    std::string countryCode;
    bool isTestMode = true;
};

#define KIT_EVENT(Name, Id)               \
    class Name : public BaseEvent {       \
      public:                             \
        static constexpr int32_t ID = Id; \
        Name() : BaseEvent(ID) {}

KIT_EVENT(Event_LevelCompleted, -868967476)
int32_t levelIndex = 0;
};
KIT_EVENT(Event_LevelFailed, -1285369593)
int32_t levelIndex = 0;
}
;
KIT_EVENT(Event_CurrencyAdded, -1285369344)
CurrencyType currencyType = CurrencyType::Coin;
CurrencyDisplayEventData data;
}
;
KIT_EVENT(Event_LoseScreenRetry, 1587217293)
}
;
KIT_EVENT(Event_WinScreenContinue, -2071092120)
}
;
KIT_EVENT(ChestOpenedEvent, 1067907540)
int32_t chestIndex = 0;
}
;
KIT_EVENT(SkinUnlockedEvent, 2131343020)
int32_t skinIndex = 0;
std::string unlockSource;
}
;
KIT_EVENT(SkinEquippedEvent, -1813830852)
int32_t skinIndex = 0;
}
;
KIT_EVENT(UIWindowStateEvent, -487462976)
bool isOpening = false;
bool soundsEnabled = false;
std::string windowName;
}
;
KIT_EVENT(MessageBoxEvent, 1424092531)
bool isOpening = false;
bool isError = false;
int32_t responseMask = 0;
}
;
KIT_EVENT(UIMessageBoxClickedEvent, -494004862)
MessageBoxResponse response = MessageBoxResponse::None;
}
;
KIT_EVENT(Event_ReviewPrompt, 812260066)
int32_t rating = 0;
}
;
KIT_EVENT(Event_ABTestVariablesApplied, -892825073)
}
;
KIT_EVENT(CameraTransitionDoneEvent, 220025912)
bool isLevelStartTransition = false;
}
;
KIT_EVENT(LoadingSceneContentEvent, -619144813)
int32_t prevSceneIndex = 0;
int32_t newSceneIndex = 0;
bool newSceneLoaded = false;
}
;
KIT_EVENT(AdSdkInitEvent, 319697689)
AdSdkConfiguration config;
}
;
KIT_EVENT(AdUserEarnedRewardEvent, 1269593853)
int32_t adId = 0;
int32_t amount = 0;
}
;
KIT_EVENT(AdErrorEvent, -1865322328)
int32_t adId = 0;
AdError error = AdError::FailedToLoadAd;
}
;
KIT_EVENT(AdInfoEvent, -1865326424)
int32_t adId = 0;
AdError error = AdError::FailedToLoadAd;
}
;
KIT_EVENT(AdClosedEvent, 719118257)
int32_t adId = 0;
}
;
KIT_EVENT(RewardedAdShownEvent, 40280442)
int32_t adId = 0;
}
;
KIT_EVENT(UnrewardedAdShownEvent, -578253292)
int32_t adId = 0;
}
;
KIT_EVENT(BannerAdEvent, -1865195352)
BannerAdEventType type = BannerAdEventType::Loaded;
}
;

#undef KIT_EVENT

}  // namespace kit
