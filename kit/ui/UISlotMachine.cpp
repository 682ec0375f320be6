/*
 * Runs the reels as a small state machine driven once per frame. OnCreate measures the row heights
 * and builds one flat list of slots, in which a column is just the slots that share an index.
 * StartSpinning deals items and arms the free-spin timer; OnUpdate then moves the slots, marks one
 * landing icon per column when that timer elapses, and uses a second timer to release the columns
 * in turn. Once each slot has stopped the buttons appear, and ChooseColumn hands the centre item
 * to the subclass and closes the window.
 */
#include "kit/ui/UISlotMachine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "kit/ui/UIManager.h"

namespace kit {

namespace {
engine::RectTransform* RectOf(const engine::Ref<engine::UiImage>& image) {
    engine::UiImage* i = image.Get();
    return i ? engine::RectTransform::Of(i->GetGameObject()) : nullptr;
}
// The fallback covers an empty reference as well as an image without a rect, so callers need no
// checks of their own.
float YOf(const engine::Ref<engine::UiImage>& image, float fallback) {
    engine::RectTransform* rt = RectOf(image);
    return rt ? rt->AnchoredPosition().y : fallback;
}
}  // namespace

UISlotMachine::Slot::Slot(engine::UiImage& image, int columnIndex)
    : m_image(&image),
      m_columnIndex(columnIndex),
      m_rectTransform(engine::RectTransform::Of(image.GetGameObject())) {
    // Seeds the value Position() falls back to once the rect is gone.
    m_lastPosition = Position();
}

void UISlotMachine::Slot::SetItem(SlotItemPtr item) {
    m_item = std::move(item);
    if (engine::UiImage* image = m_image.Get()) image->SetSprite(m_item ? m_item->GetIcon() : nullptr);
}

engine::Vec2 UISlotMachine::Slot::Position() const {
    engine::RectTransform* rt = m_rectTransform.Get();
    return rt ? rt->AnchoredPosition() : m_lastPosition;
}

void UISlotMachine::Slot::SetPosition(engine::Vec2 position) {
    // After moves to 10 and then 20 this holds 10 while Position() reads 20.
    m_lastPosition = Position();
    if (engine::RectTransform* rt = m_rectTransform.Get()) rt->SetAnchoredPosition(position);
}

void UISlotMachine::Reflect(engine::TypeBuilder<UISlotMachine>& t) {
    t.Base<UIWindow>()
        .Field("m_speed", &UISlotMachine::m_speed)
        .Field("m_reverse", &UISlotMachine::m_reverse)
        .Field("m_duration", &UISlotMachine::m_duration)
        .Field("m_slotStopDelay", &UISlotMachine::m_slotStopDelay)
        .Field("m_topImages", &UISlotMachine::m_topImages)
        .Field("m_slotImages", &UISlotMachine::m_slotImages)
        .Field("m_bottomImages", &UISlotMachine::m_bottomImages)
        .Field("m_slotButtons", &UISlotMachine::m_slotButtons);
}

void UISlotMachine::OnCreate() {
    UIWindow::OnCreate();
    m_state = State::Spinning;
    m_slotStopColumn = 0;
    // One centre and one spare icon for each of NUM_SLOTS columns. More columns only make the
    // vector grow; it is filled here and keeps its size afterwards.
    m_slots.reserve(2 * NUM_SLOTS);
    if (m_slotImages.empty() || !RectOf(m_slotImages[0]))
        engine::LogError("UISlotMachine {0}: no centre row images", GetGameObject().Name());
    // The first image of a row stands for the whole row. With rows at 100, 0 and -100 the wrap
    // lines are 102 and -102; a missing outer row puts its line OFFSET_Y from the centre. The
    // heights are read before any slot moves.
    m_centerPositionY = m_slotImages.empty() ? 0.0f : YOf(m_slotImages[0], 0.0f);
    m_topPositionY =
        (m_topImages.empty() ? m_centerPositionY : YOf(m_topImages[0], m_centerPositionY)) + OFFSET_Y;
    m_bottomPositionY =
        (m_bottomImages.empty() ? m_centerPositionY : YOf(m_bottomImages[0], m_centerPositionY)) - OFFSET_Y;

    auto addSlots = [this](const std::vector<engine::Ref<engine::UiImage>>& images) {
        for (size_t i = 0; i < images.size(); ++i)
            if (engine::UiImage* image = images[i].Get()) m_slots.emplace_back(*image, static_cast<int>(i));
    };
    auto hide = [](const std::vector<engine::Ref<engine::UiImage>>& images) {
        for (const auto& image : images)
            if (engine::UiImage* i = image.Get()) i->GetGameObject().SetActive(false);
    };
    addSlots(m_slotImages);
    // An upward reel is fed from below, so the bottom row supplies the spares and the top row is
    // hidden; a downward reel is the mirror case. The hidden row still sets its wrap line.
    if (m_reverse) {
        hide(m_topImages);
        addSlots(m_bottomImages);
    } else {
        hide(m_bottomImages);
        addSlots(m_topImages);
    }
    engine::Ref<UISlotMachine> self(this);
    for (size_t i = 0; i < m_slotButtons.size(); ++i) {
        engine::Button* button = m_slotButtons[i].Get();
        if (!button) continue;
        button->GetGameObject().SetActive(false);
        const int column = static_cast<int>(i);
        // The listener holds a Ref and tests it on each click instead of relying on a raw pointer
        // to the window. The column is the button's place in the list, so an empty entry does not
        // shift the later ones.
        button->onClick.AddListener([self, column] {
            if (UISlotMachine* machine = self.Get()) machine->ChooseColumn(column);
        });
    }
    m_created = true;
}

void UISlotMachine::OnEnable() {
    UIWindow::OnEnable();
    // StartSpinning works on m_slots, which OnCreate has to fill first.
    if (m_created) StartSpinning();
}

SlotItemPtr UISlotMachine::NextItem() {
    return GetRandomSlotItem();
}

// Requests are left in place here, so a result asked for before the spin still applies to it.
void UISlotMachine::StartSpinning() {
    m_state = State::Spinning;
    m_timer.Start(m_duration, true);
    // A spin started while columns were stopping starts over from the first column.
    m_slotStopTimer.Stop();
    m_slotStopColumn = 0;
    for (Slot& slot : m_slots) {
        slot.SetItem(NextItem());
        slot.State = SlotState::Spinning;
        slot.StopAtCenter = false;
    }
    // Restarts the frame clock. Otherwise the first step after reopening would cover the whole
    // time the window was closed: 10 seconds at speed 600 is a jump of 6000 units.
    m_lastRealTime = engine::Time::RealtimeSinceStartup();
}

void UISlotMachine::RequestResult(int columnIndex, SlotItemPtr item) {
    // Rejects negative indices too, since no slot carries one, which keeps the resize and the
    // indexing below in range.
    if (!ColumnHasSlots(columnIndex)) {
        engine::LogWarning("UISlotMachine {0}: no column {1}", GetGameObject().Name(), columnIndex);
        return;
    }
    // The list grows only as far as the highest column requested, so each reader compares its size
    // with the column before indexing.
    if (static_cast<int>(m_requested.size()) <= columnIndex) m_requested.resize(columnIndex + 1);
    m_requested[columnIndex] = item;
    // A column already heading for its stop takes the request on its marked icon (off the centre row).
    for (Slot& slot : m_slots)
        if (slot.ColumnIndex() == columnIndex && slot.StopAtCenter && slot.State != SlotState::Stopped)
            slot.SetItem(item);
}

void UISlotMachine::OnUpdate() {
    UIWindow::OnUpdate();
    const double now = engine::Time::RealtimeSinceStartup();
    // The subtraction is done in double and only the small difference is narrowed, so a long
    // uptime does not coarsen the step.
    const float dt = static_cast<float>(now - m_lastRealTime);
    m_timer.UpdateRealTime();
    m_slotStopTimer.UpdateRealTime();
    if (m_state == State::Spinning) {
        for (Slot& slot : m_slots) MoveSlot(slot, dt);
        if (m_timer.Elapsed()) {
            m_timer.Stop();
            // All columns are marked in this one frame, but only column 0 starts stopping. The
            // others keep spinning with their mark set until their turn, and a marked icon may
            // wrap several times before that.
            ChooseStoppingSlots();
            m_slotStopColumn = 0;
            SetColumnState(0, SlotState::Stopping);
            m_slotStopTimer.Start(m_slotStopDelay, true);
        }
        // The delay alone is not enough: the current column must also be at rest, so a slow
        // landing holds back the next one. Past the last column the timer is stopped.
        if (m_slotStopTimer.Elapsed() &&
            (ColumnStopped(m_slotStopColumn) || !ColumnHasSlots(m_slotStopColumn))) {
            ++m_slotStopColumn;
            SetColumnState(m_slotStopColumn, SlotState::Stopping);
            if (ColumnHasSlots(m_slotStopColumn))
                m_slotStopTimer.Start(m_slotStopDelay, true);
            else
                m_slotStopTimer.Stop();
        }
        if (AllSlotsStopped()) {
            m_state = State::Stopped;
            for (const auto& button : m_slotButtons)
                if (engine::Button* b = button.Get()) b->GetGameObject().SetActive(true);
        }
    }
    m_lastRealTime = now;
}

// Works in a fixed order: land a marked icon, else wrap, else park a spare whose column has
// landed. Landing returns early, so a landed icon is neither wrapped nor given a new item.
void UISlotMachine::MoveSlot(Slot& slot, float dt) {
    if (slot.State == SlotState::Stopped) return;
    engine::Vec2 from = slot.Position();
    engine::Vec2 to = from;
    // At speed 600 a frame of 0.016 s moves the icon 9.6 units, downwards unless m_reverse is set.
    to.y += (m_reverse ? 1.0f : -1.0f) * m_speed * dt;
    const int column = slot.ColumnIndex();
    if (slot.State == SlotState::Stopping && slot.StopAtCenter) {
        // The crossing is tested on the move itself, before any wrap, so a long frame cannot carry the
        // marked icon past the centre row and round again.
        const bool crossed =
            m_speed <= 0 || (m_reverse ? (from.y < m_centerPositionY && to.y >= m_centerPositionY)
                                       : (from.y > m_centerPositionY && to.y <= m_centerPositionY));
        // With the centre at 0, a downward step from 5 to -4.6 crosses and is set to exactly 0.
        // The start must lie strictly before the centre, so an icon already on it goes round once
        // more.
        if (crossed) {
            slot.SetPosition({to.x, m_centerPositionY});
            slot.State = SlotState::Stopped;
            // The request is spent here; left in place it would decide the next spin as well.
            if (column < static_cast<int>(m_requested.size())) m_requested[column].reset();
            OnSlotStopped();
            return;
        }
    }
    bool wrapped = false;
    // The overshoot is dropped: with lines at 102 and -102, a move to -108 puts the icon at 102,
    // not at 96.
    if (to.y > m_topPositionY) {
        to.y = m_bottomPositionY;
        wrapped = true;
    } else if (to.y < m_bottomPositionY) {
        to.y = m_topPositionY;
        wrapped = true;
    }
    slot.SetPosition(to);
    if (wrapped) {
        // A marked icon that wraps before landing keeps the requested item instead of drawing a
        // random one.
        const bool requested =
            slot.StopAtCenter && column < static_cast<int>(m_requested.size()) && m_requested[column];
        slot.SetItem(requested ? m_requested[column] : NextItem());
    }
    // From here on only the unmarked icons of a stopping column remain. When another icon of the
    // column sits on the centre row, the spare goes to the wrap line on its own side and stops,
    // which leaves the landed icon clearly the nearest for NearestToCenter.
    if (slot.State != SlotState::Stopping || slot.StopAtCenter) return;
    for (const Slot& other : m_slots) {
        if (&other == &slot || other.ColumnIndex() != column) continue;
        if (std::abs(other.Position().y - m_centerPositionY) <= EPSILON) {
            slot.SetPosition({to.x, to.y < m_centerPositionY ? m_bottomPositionY : m_topPositionY});
            slot.State = SlotState::Stopped;
            return;
        }
    }
}

void UISlotMachine::ChooseStoppingSlots() {
    int columns = 0;
    // Counts up to the highest index in use, because empty image references can leave gaps.
    for (const Slot& slot : m_slots) columns = std::max(columns, slot.ColumnIndex() + 1);
    for (int column = 0; column < columns; ++column) {
        // Nearest among those above the centre row, whichever way the reel runs.
        int best = -1;
        for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
            const Slot& s = m_slots[i];
            if (s.ColumnIndex() != column) continue;
            // With the centre at 0 and icons at 40 and -60, the one at 40 is marked. On an upward
            // reel it is moving away, so it leaves at the top and comes in from below before it
            // lands.
            if (s.Position().y <= m_centerPositionY) continue;
            if (best < 0 || std::abs(s.Position().y - m_centerPositionY) <
                                std::abs(m_slots[best].Position().y - m_centerPositionY))
                best = i;
        }
        if (best < 0) best = NearestToCenter(column);
        if (best < 0) continue;
        m_slots[best].StopAtCenter = true;
        if (column < static_cast<int>(m_requested.size()) && m_requested[column])
            m_slots[best].SetItem(m_requested[column]);
    }
}

void UISlotMachine::SetColumnState(int column, SlotState state) {
    for (Slot& slot : m_slots)
        if (slot.ColumnIndex() == column) slot.State = state;
}

// Also true for a column without slots, so callers that need a real column ask ColumnHasSlots as
// well.
bool UISlotMachine::ColumnStopped(int column) const {
    for (const Slot& slot : m_slots)
        if (slot.ColumnIndex() == column && slot.State != SlotState::Stopped) return false;
    return true;
}

bool UISlotMachine::ColumnHasSlots(int column) const {
    for (const Slot& slot : m_slots)
        if (slot.ColumnIndex() == column) return true;
    return false;
}

// Returns an index into m_slots, or -1 for a column without slots. On a tie the earlier slot wins,
// and the centre row was added first.
int UISlotMachine::NearestToCenter(int column) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
        const Slot& s = m_slots[i];
        if (s.ColumnIndex() != column) continue;
        if (best < 0 || std::abs(s.Position().y - m_centerPositionY) <
                            std::abs(m_slots[best].Position().y - m_centerPositionY))
            best = i;
    }
    return best;
}

// True for an empty list, so a machine without icons reaches Stopped on its first update.
bool UISlotMachine::AllSlotsStopped() const {
    for (const Slot& slot : m_slots)
        if (slot.State != SlotState::Stopped) return false;
    return true;
}

SlotItemPtr UISlotMachine::GetResultSlot(int columnIndex) const {
    // The first test also guarantees that NearestToCenter does not return -1 below.
    if (!ColumnHasSlots(columnIndex) || !ColumnStopped(columnIndex)) return nullptr;
    return m_slots[NearestToCenter(columnIndex)].Item();
}

void UISlotMachine::ChooseColumn(int columnIndex) {
    if (m_state != State::Stopped) return;
    const int index = NearestToCenter(columnIndex);
    if (index < 0) return;
    // A refused pick leaves the state at Stopped, so the player can choose again.
    if (!ChooseSlotItem(m_slots[index].Item())) return;
    // Set before closing, so further clicks during the close animation are ignored.
    m_state = State::ChosenBuff;
    if (UIManager* manager = UIManager::InstanceBase())
        manager->DeactivateUIElement(this);
    else
        StartClose(FinalAction::DisableSelf);
}

}  // namespace kit
