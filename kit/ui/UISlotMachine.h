#pragma once
// A window that spins a few vertical reels of icons, stops them one column after another and then lets the
// player pick one of the stopped centre icons. A subclass says what the icons are (GetRandomSlotItem) and
// what a pick does (ChooseSlotItem).
//
// Each column has a centre icon and one spare icon on the side the reel comes from; icons that pass a wrap
// line (OFFSET_Y beyond the top or bottom row) jump to the other one with a new random item. After
// m_duration of free spin each column marks the icon that will land: the nearest one above the centre row
// (the nearest at all when none is above); a RequestResult item for that column is put on it. Columns
// then stop in index order, at least m_slotStopDelay apart, the marked icon exactly on the centre row.
//
// The reels run on the real-time clock, so they keep their speed in slow motion, while paused and at any
// frame rate; a crossing of the centre row between two frames still lands on it exactly. A speed of zero
// or less cannot carry the marked icon to the centre, so a stopping column then lands at once. Opening the
// window (its enable hook) spins; StartSpinning during a spin starts over. Main thread only.
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIWindow.h"

namespace kit {

/// What one icon stands for.
class ISlotItem {
  public:
    virtual ~ISlotItem() = default;
    virtual engine::SpritePtr GetIcon() const = 0;
};
using SlotItemPtr = std::shared_ptr<const ISlotItem>;

class UISlotMachine : public UIWindow {
  public:
    static constexpr int NUM_SLOTS = 3;
    static constexpr float EPSILON = 0.01f;
    static constexpr float OFFSET_Y = 2;

    enum class State : int32_t { Spinning = 0, Stopped = 1, ChosenBuff = 2 };
    enum class SlotState : int32_t { Spinning = 0, Stopping = 1, Stopped = 2 };

    /// One moving icon.
    class Slot {
      public:
        Slot(engine::UiImage& image, int columnIndex);
        const SlotItemPtr& Item() const { return m_item; }
        /// Also shows the item's icon.
        void SetItem(SlotItemPtr item);
        int ColumnIndex() const { return m_columnIndex; }
        engine::Vec2 Position() const;
        /// Records the previous position first.
        void SetPosition(engine::Vec2 position);
        engine::Vec2 LastPosition() const { return m_lastPosition; }
        engine::UiImage* Image() const { return m_image.Get(); }

        SlotState State = SlotState::Spinning;
        bool StopAtCenter = false;

      private:
        engine::Ref<engine::UiImage> m_image;
        SlotItemPtr m_item;
        int m_columnIndex = 0;
        engine::Ref<engine::RectTransform> m_rectTransform;
        engine::Vec2 m_lastPosition{0, 0};
    };

    /// Canvas units per second.
    float m_speed = 600;
    /// Reels move up instead of down.
    bool m_reverse = false;
    /// Free spin before the first column stops, seconds.
    float m_duration = 1.5f;
    /// Least time between two column stops, seconds.
    float m_slotStopDelay = 0.5f;
    std::vector<engine::Ref<engine::UiImage>> m_topImages;
    std::vector<engine::Ref<engine::UiImage>> m_slotImages;
    std::vector<engine::Ref<engine::UiImage>> m_bottomImages;
    std::vector<engine::Ref<engine::Button>> m_slotButtons;

    static void Reflect(engine::TypeBuilder<UISlotMachine>& t);

    State GetState() const { return m_state; }
    const std::vector<Slot>& GetCurrentSlots() const { return m_slots; }
    /// The item of the column's icon nearest to the centre row; null while an icon of the column moves
    /// or when the column has none.
    SlotItemPtr GetResultSlot(int columnIndex) const;
    bool AllSlotsStopped() const;
    /// Makes `item` land in the centre of `columnIndex` on the current or next spin (null: chance decides).
    /// Used up when the column lands. A column without icons is logged and ignored.
    void RequestResult(int columnIndex, SlotItemPtr item);
    /// Picks the stopped centre icon of a column, as its button does. Ignored unless Stopped.
    void ChooseColumn(int columnIndex);
    float CenterPositionY() const { return m_centerPositionY; }
    float TopPositionY() const { return m_topPositionY; }
    float BottomPositionY() const { return m_bottomPositionY; }

    virtual SlotItemPtr GetRandomSlotItem() = 0;
    /// True when the pick is accepted; the window then closes.
    virtual bool ChooseSlotItem(const SlotItemPtr& item) = 0;
    virtual void StartSpinning();
    /// Called each time a marked icon lands on the centre row.
    virtual void OnSlotStopped() {}

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    void MoveSlot(Slot& slot, float dt);
    void ChooseStoppingSlots();
    void SetColumnState(int column, SlotState state);
    bool ColumnStopped(int column) const;
    bool ColumnHasSlots(int column) const;
    int NearestToCenter(int column) const;
    SlotItemPtr NextItem();

    std::vector<Slot> m_slots;
    std::vector<SlotItemPtr> m_requested;
    float m_topPositionY = 0;
    float m_centerPositionY = 0;
    float m_bottomPositionY = 0;
    State m_state = State::Spinning;
    Timer m_timer;
    Timer m_slotStopTimer;
    int m_slotStopColumn = 0;
    double m_lastRealTime = 0;
    bool m_created = false;
};

}  // namespace kit
