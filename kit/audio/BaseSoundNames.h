/*
 * Compile-time constants that let code name a sound by identifier while its text is spelled in one
 * place. The text has to equal an m_ID in the sound table exactly, since the lookup compares whole
 * strings; PlaySound ignores a name that has no entry.
 */
#pragma once
// Sound names that the kit itself plays; the sound table maps each to a clip.

namespace kit::BaseSoundNames {

inline constexpr const char* OpenWindow = "open_window";
inline constexpr const char* CloseWindowOrMessageBox = "close_window_or_messagebox";
inline constexpr const char* OpenMessageBoxInfo = "open_messagebox_info";
inline constexpr const char* OpenMessageBoxError = "open_messagebox_error";
inline constexpr const char* SkinUnlock = "skin_unlock";
inline constexpr const char* SkinEquip = "skin_equip";
inline constexpr const char* ButtonClick = "button_click";
inline constexpr const char* ButtonClickRelease = "button_click_release";
inline constexpr const char* ButtonClickError = "button_click_error";
inline constexpr const char* Toggle = "toggle";
inline constexpr const char* CurrencyAddedTick = "currency_added_tick";
inline constexpr const char* SkinUnlockRandomTick = "skin_unlock_random_tick";

// Filled by hand: a constant added above is part of this array only once it is listed here too,
// and code that loops over the array misses it until then.
inline constexpr const char* All[] = {OpenWindow,         CloseWindowOrMessageBox,
                                      OpenMessageBoxInfo, OpenMessageBoxError,
                                      SkinUnlock,         SkinEquip,
                                      ButtonClick,        ButtonClickRelease,
                                      ButtonClickError,   Toggle,
                                      CurrencyAddedTick,  SkinUnlockRandomTick};

}  // namespace kit::BaseSoundNames
