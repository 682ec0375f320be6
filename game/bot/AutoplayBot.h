#pragma once
// The autoplay bot: plays the game through the pointer only, the way a player's finger would. It reads the
// world to decide (targets from BotTargets, the main camera, the level's state, the open end screens) and
// queues pointer events; what they do is up to the game, exactly as for a player.
//
// A full-screen advertisement is closed by its close button, as a player closes it.
// In play it swipes through the nearest target once it comes within the blade's reach, alternating the
// direction of the swipes; a target is met where a swipe can pass through it (an enemy's legs or head when
// its chest is off the swipe area), threats before props, shooters before those that must walk up; a level
// waiting for a tap gets one; an end screen gets a tap on its own button once it has settled, where a finger
// can reach it (a button covered by a banner or off the screen for ten seconds ends the run as failed, since
// no player could go on either).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "game/bot/BotTargets.h"

namespace game {

struct SwordData;

class AutoplayBot {
  public:
    /// One pointer event, due `delay` frames after the previous one.
    struct Step {
        int delay = 0;
        engine::Vec2 position{0};
        int phase = 0;  // 0 down, 1 move, 2 up
    };

    /// Decides and queues this frame's pointer events. Call it once a frame before input is applied.
    void Update();

    /// The swipe through `target` (screen pixels) in direction `dir`, `halfLength` pixels to each side,
    /// kept inside `screen` away from its edges. Pure, for tests.
    static std::vector<Step> Swipe(engine::Vec2 target, engine::Vec2 dir, float halfLength,
                                   engine::Vec2 screen);
    /// The part of `screen` a swipe keeps to: clear of the edges, where the HUD keeps its buttons.
    static engine::Rect SwipeArea(engine::Vec2 screen);

    /// The point to swipe through and what it belongs to.
    struct Aim {
        engine::Vec2 point{0};  ///< screen pixels
        float depth = 0;        ///< metres in front of the camera
        BotTargetKind kind = BotTargetKind::Enemy;
        bool inReach = false;  ///< else only on the screen: a swipe passes beside it
    };
    /// Screen pixels and depth (metres in front of the camera) to world and back, as the main camera maps.
    struct Projection {
        std::function<engine::Vec3(engine::Vec3)> toScreen, toWorld;
    };
    /// Whether the blade of `sword` can pass through `world`: it runs from its near point, as long as the
    /// two points are apart in depth, towards its far point, and each point is held inside its own bound
    /// around the centre of `screen`; so near an edge, or deep, a point may be out of its reach. Pure, for
    /// tests.
    static bool BladeReaches(const SwordData& sword, engine::Vec2 screen, const Projection& view,
                             engine::Vec3 world);
    /// The target to swipe at next, of `targets` as `view` shows them: one between `nearest` and
    /// `farthest` deep, met where a swipe in the swipe area and the blade of `sword` (when given) reach if
    /// any can be, then threats, then shooters and projectiles, then the nearest. None when nothing is on
    /// the screen within those depths. Pure, for tests.
    static std::optional<Aim> ChooseAim(const std::vector<BotTarget>& targets, const Projection& view,
                                        engine::Vec2 screen, float nearest, float farthest,
                                        const SwordData* sword);

  private:
    void Tap(engine::Vec2 position);
    bool CloseFullscreenAd();
    bool TapEndScreenButton();
    bool SwipeAtTarget();

    std::deque<Step> m_queue;
    int m_wait = 0;  // frames until the next queued step
    int m_swipeCount = 0;
    int m_framesWaitingToStart = 0;
    int m_adFrames = 0;
    int64_t m_buttonSeenFrames = 0;   // consecutive frames an end screen's button has been up
    int64_t m_unreachableSince = -1;  // frame since which that button could not be pressed
    std::vector<BotTarget> m_targets;
};

/// Runs the bot at the start of every frame. Add it before the renderer, whose BeginFrame applies input.
class AutoplayModule final : public engine::EngineModule {
  public:
    void BeginFrame() override { m_bot.Update(); }

  private:
    AutoplayBot m_bot;
};

}  // namespace game
