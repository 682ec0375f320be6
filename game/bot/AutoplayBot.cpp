#include "game/bot/AutoplayBot.h"

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/AdOverlay.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/skins/UISkinPopup.h"
#include "game/skins/UISkinProgress.h"
#include "game/sword/Sword.h"
#include "game/ui/HUD.h"
#include "game/ui/RewardPopups.h"
#include "game/ui/UIChestRoom.h"
#include "game/ui/UIWeaponSelection.h"
#include "game/ui/WinLoseScreens.h"

namespace game {

namespace {
using engine::Vec2;

// A swipe: down, this many moves, then up; a finger's quick flick of about a sixth of a second.
constexpr int kSwipeMoves = 8;
// An end screen's button is tapped once it has been up this long (its window has finished popping in).
constexpr int64_t kButtonSettleFrames = 45;
// An end screen whose button no finger can reach for this long ends the run as failed.
constexpr int64_t kUnreachableFrames = 600;
// A full-screen advertisement gets a tap on its close button this often.
constexpr int kAdCloseInterval = 60;
// A level that waits for a tap gets one this often.
constexpr int kStartTapInterval = 60;
// Beyond the blade's far point a target is still worth a swipe: it comes closer while the blade swings.
constexpr float kReachAhead = 1.0f;

const SwordData* PlayerSwordData(const LevelManager& level) {
    const auto& swords = GameManager::Data().m_swordDataArray;
    if (swords.empty()) return nullptr;
    int index = 0;
    if (const Player* p = level.m_player.Get())
        if (const Sword* s = p->m_sword.Get()) index = s->m_swordDataIndex;
    return &swords[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(swords.size()) - 1))];
}

// The button a player would press to leave the open end screen, if one is up and can be pressed.
engine::Button* EndScreenButton() {
    auto usable = [](engine::Button* b) {
        return b && b->GetGameObject().ActiveInHierarchy() && b->IsInteractable() ? b : nullptr;
    };
    // Scratch kept between frames: the look costs no allocation once warmed.
    static std::vector<UISkinProgress*> s_progress;
    static std::vector<UIWinScreen*> s_win;
    static std::vector<UILoseScreen*> s_lose;
    static std::vector<UIPremiumLevel*> s_premium;
    static std::vector<UISkinPopup*> s_skinPopup;
    static std::vector<UIChestRoom*> s_chests;
    static std::vector<UIWeaponSelection*> s_weapons;
    s_progress.clear();
    s_win.clear();
    s_lose.clear();
    s_premium.clear();
    s_skinPopup.clear();
    s_chests.clear();
    s_weapons.clear();
    // This runs on every frame the bot has nothing queued: one walk of each scene for all the screens, in
    // the order a FindObjectsOfType of each would give.
    struct Walk {
        static void Collect(const engine::GameObject& go) {
            if (!go.ActiveInHierarchy()) return;
            for (auto& owned : go.Components()) {
                engine::Component* c = owned.get();
                if (c->IsDestroyRequested()) continue;
                if (auto* w = engine::ComponentCast<UISkinProgress>(c)) s_progress.push_back(w);
                if (auto* w = engine::ComponentCast<UIWinScreen>(c)) s_win.push_back(w);
                if (auto* w = engine::ComponentCast<UILoseScreen>(c)) s_lose.push_back(w);
                if (auto* w = engine::ComponentCast<UIPremiumLevel>(c)) s_premium.push_back(w);
                if (auto* w = engine::ComponentCast<UISkinPopup>(c)) s_skinPopup.push_back(w);
                if (auto* w = engine::ComponentCast<UIChestRoom>(c)) s_chests.push_back(w);
                if (auto* w = engine::ComponentCast<UIWeaponSelection>(c)) s_weapons.push_back(w);
            }
            for (engine::Transform* child : go.GetTransform().Children()) Collect(child->GetGameObject());
        }
    };
    engine::Runtime::Current().Scenes().ForEachScene([](engine::Scene& scene) {
        for (engine::GameObject* root : scene.RootObjects()) Walk::Collect(*root);
    });
    // Popups over the ride come first: a player declines an offer to get on with the level, spends the
    // keys on chests, and passes on a weapon strip.
    for (UIPremiumLevel* w : s_premium)
        if (!w->IsClosing)
            if (engine::Button* button = usable(w->m_buttonClose.Get())) return button;
    for (UISkinPopup* w : s_skinPopup)
        if (!w->IsClosing)
            if (engine::Button* button = usable(w->m_buttonClose.Get())) return button;
    for (UIChestRoom* w : s_chests) {
        if (w->IsClosing) continue;
        GameManager* gm = GameManager::Instance();
        if (gm && gm->SaveData().Data().m_keys > 0)
            for (auto& chest : w->m_chestElements)
                if (UIChestElement* c = chest.Get(); c && !c->Opened())
                    if (engine::Button* button = usable(c->m_button.Get())) return button;
        if (engine::Button* button = usable(w->m_buttonClose.Get())) return button;
    }
    for (UIWeaponSelection* w : s_weapons)
        if (!w->IsClosing)
            if (engine::Button* button = usable(w->m_buttonClose.Get())) return button;
    // Skin progress covers the win screen: it goes first.
    for (UISkinProgress* w : s_progress)
        if (!w->IsClosing)
            for (auto& b : w->m_buttonsClose)
                if (engine::Button* button = usable(b.Get())) return button;
    for (UIWinScreen* w : s_win)
        if (!w->IsClosing)
            if (engine::Button* button = usable(w->m_buttonContinue.Get())) return button;
    for (UILoseScreen* w : s_lose)
        if (!w->IsClosing)
            if (engine::Button* button = usable(w->m_buttonRetry.Get())) return button;
    return nullptr;
}
// A point of the button that a finger reaches: inside the screen and not covered by anything drawn over it
// (a banner, another window). Tried from the centre outwards; none when the button is hidden.
std::optional<Vec2> PressablePoint(engine::Button& button) {
    auto* rect = button.GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    engine::Rect r = rect->ScreenRect();
    Vec2 screen(engine::Input::ScreenSize());
    std::optional<engine::Rect> banner;
    if (auto* network = engine::services::LocalAdNetwork::Current())
        if (auto view = network->VisibleBanner())
            banner = engine::services::AdBannerRect(engine::Input::ScreenSize(), view->position);
    constexpr int kGrid = 9;
    std::optional<Vec2> best;
    float bestD2 = 0;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            Vec2 p(r.x + r.width * (static_cast<float>(i) + 0.5f) / kGrid,
                   r.y + r.height * (static_cast<float>(j) + 0.5f) / kGrid);
            if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) continue;
            if (banner && banner->Contains(p)) continue;  // the banner takes the taps it covers
            engine::Graphic* hit = engine::EventSystem::RaycastTop(p);
            if (!hit || hit->GetGameObject().GetComponentInParent<engine::Button>() != &button) continue;
            float d2 = glm::dot(p - r.center(), p - r.center());
            if (!best || d2 < bestD2) {
                best = p;
                bestD2 = d2;
            }
        }
    return best;
}
}  // namespace

engine::Rect AutoplayBot::SwipeArea(Vec2 screen) {
    Vec2 lo = screen * Vec2(0.06f, 0.12f), hi = screen * Vec2(0.94f, 0.82f);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool AutoplayBot::BladeReaches(const SwordData& sword, Vec2 screen, const Projection& view,
                               engine::Vec3 world) {
    const float zNear = sword.m_posZNear, zFar = sword.m_posZFar;
    if (!(zFar > zNear) || !(zNear > 0)) return true;
    // A body is thick: a cut through its side counts.
    constexpr float kSlack = 0.4f;
    const Vec2 half = screen * 0.5f;
    auto inBound = [&](Vec2 pixel, float factor, float grow) {
        Vec2 offset = pixel - half;
        if (sword.m_maxDistance2DFraction > 0) {
            Vec2 unit = offset / (half * (sword.m_maxDistance2DFraction * factor * grow));
            return glm::dot(unit, unit) <= 1.0f;
        }
        float radius = sword.m_maxDistance2D * factor * grow;
        return glm::dot(offset, offset) <= radius * radius;
    };
    const float depth = view.toScreen(world).z;
    const float length = zFar - zNear + kSlack;
    // Near points over the near bound; the blade from one through `world` must reach it and, carried on to
    // the far depth, land inside the far bound.
    constexpr int kGrid = 7;
    const Vec2 reach = sword.m_maxDistance2DFraction > 0
                           ? half * (sword.m_maxDistance2DFraction * sword.m_factorNear)
                           : Vec2(sword.m_maxDistance2D * sword.m_factorNear);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            Vec2 n = half + reach * Vec2(static_cast<float>(2 * i) / (kGrid - 1) - 1,
                                         static_cast<float>(2 * j) / (kGrid - 1) - 1);
            if (!inBound(n, sword.m_factorNear, 1.0001f)) continue;
            engine::Vec3 from = view.toWorld(engine::Vec3(n, zNear));
            engine::Vec3 along = world - from;
            if (glm::dot(along, along) > length * length) continue;
            // Nearer than the near point: only the hilt's end is there.
            if (depth <= zNear + 1e-3f) {
                if (glm::dot(along, along) <= kSlack * kSlack) return true;
                continue;
            }
            // Depth grows linearly along a line: the far point is this far on past `world`.
            engine::Vec3 far = from + along * ((zFar - zNear) / (depth - zNear));
            if (inBound(Vec2(view.toScreen(far)), sword.m_factorFar, 1.1f)) return true;
        }
    return false;
}

std::optional<AutoplayBot::Aim> AutoplayBot::ChooseAim(const std::vector<BotTarget>& targets,
                                                       const Projection& view, Vec2 screen, float nearest,
                                                       float farthest, const SwordData* sword) {
    const engine::Rect area = SwipeArea(screen);
    // From the aim point outwards along the body, down and up in turn.
    static constexpr float kAlongBody[] = {0, -0.25f, 0.25f, -0.5f, 0.5f, -0.75f, 0.75f, -1, 1};
    auto rank = [](BotTargetKind kind) {
        if (kind == BotTargetKind::Shooter || kind == BotTargetKind::Projectile) return 2;
        return IsThreat(kind) ? 1 : 0;
    };
    std::optional<Aim> best;
    for (const BotTarget& t : targets) {
        std::optional<Aim> aim;
        for (float f : kAlongBody) {
            float h = f < 0 ? f * t.below : f * t.above;
            if (f != 0 && h == 0) continue;
            engine::Vec3 world = t.position + engine::Vec3(0, h, 0);
            engine::Vec3 p = view.toScreen(world);
            if (p.z < nearest || p.z > farthest) continue;
            if (p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) continue;
            bool inside = area.Contains(Vec2(p)) && (!sword || BladeReaches(*sword, screen, view, world));
            if (!aim || inside) aim = Aim{Vec2(p), p.z, t.kind, inside};
            if (inside) break;
        }
        if (!aim) continue;
        bool better = !best || (aim->inReach && !best->inReach);
        if (best && aim->inReach == best->inReach) {
            int a = rank(aim->kind), b = rank(best->kind);
            better = a > b || (a == b && aim->depth < best->depth);
        }
        if (better) best = aim;
    }
    return best;
}

std::vector<AutoplayBot::Step> AutoplayBot::Swipe(Vec2 target, Vec2 dir, float halfLength, Vec2 screen) {
    const engine::Rect area = SwipeArea(screen);
    Vec2 lo(area.xMin(), area.yMin()), hi(area.xMax(), area.yMax());
    dir = engine::SafeNormalize(dir);
    if (dir == Vec2(0)) dir = Vec2(1, 0);
    Vec2 from = glm::clamp(target - dir * halfLength, lo, hi);
    Vec2 to = glm::clamp(target + dir * halfLength, lo, hi);
    std::vector<Step> steps;
    steps.push_back({0, from, 0});
    for (int i = 1; i <= kSwipeMoves; ++i)
        steps.push_back({1, from + (to - from) * (static_cast<float>(i) / kSwipeMoves), 1});
    // One still frame at the end lets the blade's smoothing catch up before the finger lifts.
    steps.push_back({2, to, 2});
    return steps;
}

void AutoplayBot::Tap(Vec2 position) {
    m_queue.push_back({0, position, 0});
    m_queue.push_back({2, position, 2});
}

bool AutoplayBot::TapEndScreenButton() {
    engine::Button* button = EndScreenButton();
    if (!button) {
        m_buttonSeenFrames = 0;
        return false;
    }
    if (++m_buttonSeenFrames < kButtonSettleFrames) return true;
    m_buttonSeenFrames = 0;
    if (auto point = PressablePoint(*button)) {
        Tap(*point);
        m_unreachableSince = -1;
    } else if (m_unreachableSince < 0) {
        m_unreachableSince = engine::Time::FrameCount();
    } else if (engine::Time::FrameCount() - m_unreachableSince > kUnreachableFrames) {
        // A player could not go on either; waiting would only run out the clock.
        engine::LogError("Autoplay: the button \"{0}\" is covered or off the screen; ending the run",
                         button->GetGameObject().Name());
        engine::Runtime::Current().Quit(1);
        m_unreachableSince = -1;
    }
    return true;
}

bool AutoplayBot::SwipeAtTarget() {
    LevelManager* level = LevelManager::Instance();
    const engine::Camera* camera = engine::Camera::Main();
    if (!level || !camera || !level->IsGameplay()) return false;
    const SwordData* sword = PlayerSwordData(*level);
    float nearest = sword ? sword->m_posZNear * 0.5f : 1.0f;
    float farthest = (sword ? sword->m_posZFar : 4.0f) + kReachAhead;
    Vec2 screen(engine::Input::ScreenSize());
    BotTargets::Collect(m_targets);
    Projection view{[camera](engine::Vec3 p) { return camera->WorldToScreenPoint(p); },
                    [camera](engine::Vec3 p) { return camera->ScreenToWorldPoint(p); }};
    std::optional<Aim> best = ChooseAim(m_targets, view, screen, nearest, farthest, sword);
    if (!best) return false;
    // Across, back, then on the diagonals: a shield held one way does not stop every swing.
    static const Vec2 kDirs[] = {{1, 0}, {-1, 0}, {1, 0.6f}, {-1, -0.6f}, {1, -0.6f}, {-1, 0.6f}};
    // A swipe that begins on a button (Shop, Practice under the menu face) presses it instead of the blade:
    // the first direction whose start is on the play area is taken.
    for (size_t tries = 0; tries < std::size(kDirs); ++tries) {
        Vec2 dir = kDirs[static_cast<size_t>(m_swipeCount++) % std::size(kDirs)];
        // A rope hangs straight down: straight across crosses it wherever the blade ends up along it.
        if (best->kind == BotTargetKind::Rope) dir.y = 0;
        std::vector<Step> swipe = Swipe(best->point, dir, screen.y * 0.18f, screen);
        if (!HUD::PressReachesPlay(swipe.front().position)) continue;
        for (const Step& s : swipe) m_queue.push_back(s);
        return true;
    }
    return false;
}

bool AutoplayBot::CloseFullscreenAd() {
    auto* network = engine::services::LocalAdNetwork::Current();
    if (!network || !network->IsFullscreenShowing()) {
        m_adFrames = 0;
        return false;
    }
    // The close button shows once the advertisement may be closed; a tap before that does nothing.
    if (++m_adFrames % kAdCloseInterval == 0)
        Tap(engine::services::AdCloseButtonRect(engine::Input::ScreenSize()).center());
    return true;
}

void AutoplayBot::Update() {
    if (m_queue.empty()) {
        if (!CloseFullscreenAd() && !TapEndScreenButton() && !SwipeAtTarget()) {
            LevelManager* level = LevelManager::Instance();
            bool waiting = level && level->m_state == LevelState::WaitingToStart;
            m_framesWaitingToStart = waiting ? m_framesWaitingToStart + 1 : 0;
            if (waiting && m_framesWaitingToStart % kStartTapInterval == 0)
                Tap(Vec2(engine::Input::ScreenSize()) * Vec2(0.5f, 0.45f));
        }
        if (m_queue.empty()) return;
        m_wait = 0;
    }
    while (!m_queue.empty() && m_wait <= 0) {
        const Step s = m_queue.front();
        m_queue.pop_front();
        engine::Input::InjectPointer(s.position, s.phase == 0   ? engine::PointerPhase::Down
                                                 : s.phase == 1 ? engine::PointerPhase::Move
                                                                : engine::PointerPhase::Up);
        if (!m_queue.empty()) m_wait = m_queue.front().delay;
    }
    --m_wait;
}

}  // namespace game
