#pragma once
// The skin shop: every skin of the table as one UISkinElement, grouped into category tabs (trail, sword)
// and sub-category tabs. The player buys the selected skin for coins or unlocks it for one rewarded video,
// equips any unlocked skin, unlocks a random skin of the current tab for a rising coin price or a video,
// and earns a fixed amount of coins for a video. Every unlock and equip goes through the skin system.
//
// The random unlock charges its price when it starts, and while its animation runs no purchase can start,
// so two purchases cannot overlap: a second one would have been paid with coins already spent. A window
// closed during the animation finishes the unlock at once instead of keeping the coins.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/skins/UISkinElement.h"
#include "kit/ui/UIScrollView.h"
#include "kit/ui/UIWindow.h"

namespace kit {

class SkinSystem;

class UISkinUnlock : public UIWindow {
  public:
    enum class CategoryType : int32_t { HorizontalScroll = 0, GridClick = 1 };

    /// Tab i holds the skins whose category is i.
    struct Category {
        CategoryType type = CategoryType::HorizontalScroll;
        engine::Ref<engine::Button> button;
        engine::AssetRef<engine::Template> elementTemplate;
        engine::Ref<engine::GameObject> elementsParent;
        engine::Ref<engine::GameObject> scrollViewObj;
        engine::Ref<UIScrollView> customScrollView;
        engine::Ref<engine::RawImage> imageEquippedSkin;
        int32_t numSubCategories = 0;
        bool unlockRandomEnabled = true;
        bool rvUnlockRandomEnabled = true;
        bool rvGetCoinsEnabled = true;
        static void Reflect(engine::TypeBuilder<Category>& t);
    };
    struct SubCategory {
        engine::Ref<engine::Button> button;
        int32_t unlockRandomCostToAdd = 0;
        bool unlockRandomEnabled = true;
        bool rvUnlockRandomEnabled = true;
        bool rvGetCoinsEnabled = true;
        static void Reflect(engine::TypeBuilder<SubCategory>& t);
    };

    std::vector<Category> m_categories;
    std::vector<SubCategory> m_subCategories;
    engine::Ref<engine::Button> m_buttonClose;
    engine::Ref<engine::Text> m_textCurrentCoins, m_textNumSkinsUnlocked;
    engine::Ref<engine::RawImage> m_imageEquippedSkin;
    std::string m_formatStringNumSkinsUnlocked = "{0}/{1}";
    std::string m_animParamCannotBuySkin = "error";
    std::string m_animParamPopup = "popup";
    float m_popupAnimDelay = 0.005f;
    int32_t m_startCategoryIndex = 0, m_startSubCategoryIndex = 0;
    engine::Color m_categorySelectedColor{1, 0.92156863f, 0.015686275f, 1};
    engine::Color m_subCategorySelectedColor{1, 0.92156863f, 0.015686275f, 1};
    engine::Color m_categoryUnSelectedColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color m_subCategoryUnSelectedColor{0.5f, 0.5f, 0.5f, 1};
    std::vector<engine::Ref<engine::GameObject>> m_disableWhenTablet;
    float m_tabletAspectThreshold = 0.7f;
    int32_t m_vibrationRandomUnlockTick;
    engine::Ref<engine::Button> m_buttonBuyWithCoins, m_buttonEquip, m_buttonScrollLeft, m_buttonScrollRight,
        m_buttonUnlockRandom;
    /// Objects carrying a rewarded button (an IRewardedAdButton component).
    engine::Ref<engine::GameObject> m_buttonRV, m_buttonRVGetCoins, m_buttonRVUnlockRandom;
    engine::Ref<engine::Text> m_textCostCoins, m_textRequiredLevel, m_textSkinName, m_textUnlockRandomCost,
        m_textRVGetCoinsAmount;
    engine::Ref<engine::GameObject>
        m_equippedLabel;  ///< shown instead of the equip button's label when equipped
    engine::Ref<engine::GameObject> m_highlight;
    engine::Curve m_unlockRandomCostCurve = engine::Curve::Constant(0, 1, 500);
    int32_t m_adRewardGetCoinsFixedAmount = 200;
    int32_t m_numAnimSteps = 9;
    float m_animStepDelay = 0.25f;
    float m_animEndDelay = 1.0f;

    UISkinUnlock();
    static void Reflect(engine::TypeBuilder<UISkinUnlock>& t);

    /// Called each time the window is shown.
    void Enable();
    int GetCurrentCategory() const { return m_categoryIndex; }
    int GetCurrentSubCategory() const { return m_subCategoryIndex; }
    const SubCategory* GetSubCategory(int index) const;
    CategoryType GetCategoryType() const;
    bool IsAbleToUnlockRandom(int categoryIndex, int subCategoryIndex) const;
    bool IsAbleToUnlockRandomIgnoreCost() const;
    bool HasSkinsToUnlockRandom() const;
    std::vector<int> GetSkinsForRandomUnlock() const;
    /// The tab's extra plus the price curve at unlocked / (total + 1), halves rounded to even.
    int GetCurrentUnlockRandomCost(int categoryIndex, int subCategoryIndex) const;
    std::vector<UISkinElement*> GetElementsInCurrentView() const;
    bool IsUnlockRandomRunning() const { return m_unlockRoutineRunning; }
    int SelectedSkin() const;
    UISkinElement* Element(int skinIndex) const;

    // Handlers, public so tests and content can call them.
    void OnClickedCategory(int index);
    void OnClickedSubCategory(int index);
    void OnClickedBuyWithCoins();
    bool BuySkin(int skinIndex);
    void OnClickedEquip();
    void OnClickedClose();
    void Scroll(int delta);
    void OnClickedElement(UISkinElement& element);
    void OnRVClicked();
    void OnRVReward();
    void OnRVGetCoinsReward();
    void OnRVUnlockRandomReward();
    void OnClickedUnlockRandom();
    /// Picks one of `indices`, not `indexToIgnore` when there is a choice.
    static int GetRandomIndex(const std::vector<int>& indices, int indexToIgnore);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void Refresh();
    bool StartUnlockRandom(int cost);
    void FinishUnlockRandom(int skinIndex);
    engine::Routine RunUnlockRoutine(std::vector<int> candidates);
    engine::Routine RunSkinPopupAnimations(std::vector<engine::Ref<UISkinElement>> elements, float delay);
    void MoveHighlight(int skinIndex);
    bool InCurrentView(int skinIndex) const;
    SkinSystem* System() const;

    int m_categoryIndex = 0, m_subCategoryIndex = 0;
    std::vector<engine::Ref<UISkinElement>> m_elements;  // element i shows skin i
    std::vector<std::vector<int>> m_scrollSkins;         // per category: the skins in its scroll view
    int m_rvPendingSkinReward = -1;
    IRewardedAdButton* m_buttonRVInterface = nullptr;
    IRewardedAdButton* m_buttonRVGetCoinsInterface = nullptr;
    IRewardedAdButton* m_buttonRVUnlockRandomInterface = nullptr;
    bool m_unlockRoutineRunning = false;
    std::vector<int> m_randomCandidates;  // of the running unlock
    int m_randomLastShown = -1;
    int m_lastCategoryIndex = -1, m_lastSubCategoryIndex = -1;
    bool m_created = false;
    std::vector<std::pair<engine::Ref<engine::Button>, uint64_t>> m_listeners;
};

}  // namespace kit
