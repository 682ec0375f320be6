#pragma once
// The player's switches, read by audio, haptics and the currency displays. Implemented by the save manager;
// readers ask each time instead of caching, so a toggle takes effect at once.

namespace kit {

class ISettings {
  public:
    virtual ~ISettings() = default;
    virtual bool IsSfxOn() const = 0;
    virtual bool IsMusicOn() const = 0;
    virtual bool IsVibrationOn() const = 0;
};

}  // namespace kit
