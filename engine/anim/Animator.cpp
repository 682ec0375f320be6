/*
 * Runs a state machine over animation clips and writes the blended result to an object and its
 * children. Rebind turns the clips' paths into a list of target objects and records the values
 * found on them. Advance then works in a fixed order: move the clocks and collect events, finish
 * or start a transition, sample and blend the states, write the pose, and send the events. The
 * public calls change parameters and playback records in the shared Impl, and the pose follows at
 * the next Advance. Most of them bind on demand, so they also work before the first frame.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Animator);
ENGINE_REGISTER_ENUM(engine::AnimatorUpdateMode, {{"Normal", 0}, {"UnscaledTime", 1}});

namespace {

// Width of one target's block in the flat sample arrays: target i, channel c sits at i * kChannels
// + c. With 16 channels, ScaleX (6) of target 2 is entry 38.
constexpr int kChannels = static_cast<int>(AnimChannel::Count);

// One bit per channel in a 32-bit mask, so AnimChannel can't grow past 32 entries. PositionY (1)
// gives 2.
uint32_t Bit(AnimChannel c) {
    return 1u << static_cast<int>(c);
}
// The group masks rely on the parts of a vector or colour being neighbours in AnimChannel. ScaleX
// is 6, so kScaleBits covers bits 6 to 8; a channel inserted between the axes would break this.
constexpr uint32_t kPositionBits = 0b111u << static_cast<int>(AnimChannel::PositionX);
constexpr uint32_t kRotationBits = 0b111u << static_cast<int>(AnimChannel::RotationX);
constexpr uint32_t kScaleBits = 0b111u << static_cast<int>(AnimChannel::ScaleX);
constexpr uint32_t kAnchoredBits = 0b11u << static_cast<int>(AnimChannel::AnchoredX);
constexpr uint32_t kColorBits = 0b1111u << static_cast<int>(AnimChannel::ColorR);

// Position in one state. The time isn't wrapped at the clip's end, since event passes and exit
// times are counted from it; only sampling folds it. State -1 means none, and State() turns it
// into null.
struct Playback {
    int state = -1;
    double time = 0;       // seconds into the state, all passes
    bool entered = false;  // advanced at least once (events at the start time have fired)
};

// One object that curves write to, shared by all states whose clips name the same path. The
// references can outlive what they point to, so they are checked before each use.
struct Target {
    Ref<GameObject> object;
    Ref<RectTransform> rect;
    Ref<Graphic> graphic;
    // Indexed by AnimChannel; the value a channel takes in states whose clip has no curve for it.
    float rest[kChannels] = {};
    // Channels animated by at least one state of the controller, not just the current one. Advance
    // leaves the other groups of properties alone.
    uint32_t used = 0;
};

// An event that is due but not sent yet. The state's name is copied when the event is collected,
// so the receiver learns which state it came from even if a transition has ended since.
struct PendingEvent {
    const AnimationEventData* data;
    std::string state;
};

}  // namespace

struct Animator::Impl {
    std::shared_ptr<const AnimatorController> controller;
    bool bound = false;
    std::vector<float> params;
    std::vector<Target> targets;
    std::vector<std::vector<int>> curveTargets;  // per state, per curve: target index or -1
    Playback current, next;
    bool inTransition = false;
    float transitionElapsed = 0, transitionDuration = 0;
    // Samples of the current state (A) and of the transition's destination (B). They are members
    // so that their memory is reused from frame to frame.
    std::vector<float> sampleA, sampleB;
    // Keys start with the kind of problem ("param:", "state:"), so a parameter and a state of the
    // same name each get their warning. Rebind doesn't clear the set.
    std::unordered_set<std::string> warned;
    std::vector<PendingEvent> events;

    // The insert succeeds only for a new key, which keeps a problem met every frame from filling
    // the log.
    void WarnOnce(const Animator& owner, const std::string& key, const std::string& message) {
        if (warned.insert(key).second)
            LogWarning("Animator on \"{0}\": {1}", owner.GetGameObject().Name(), message);
    }

    // Puts parameters and playback back to the controller's defaults. Values are pushed in the
    // order of controller->parameters, so one index fits both lists. The default state starts with
    // entered false, which lets its events at time 0 fire again. Targets and rest values stay as
    // they are.
    void ResetState() {
        params.clear();
        if (!controller) return;
        for (auto& p : controller->parameters) params.push_back(p.defaultValue);
        current = {controller->defaultState, 0.0, false};
        next = {};
        inTransition = false;
        transitionElapsed = transitionDuration = 0;
    }

    // Null for an index out of range or when there is no controller; callers treat that as "no
    // state" and do nothing.
    const AnimatorState* State(int index) const {
        if (!controller || index < 0 || index >= static_cast<int>(controller->states.size())) return nullptr;
        return &controller->states[index];
    }

    // Whole passes stay in the result: 3 seconds into a 2 second state gives 1.5.
    static float Normalized(const AnimatorState& s, double time) {
        return static_cast<float>(time / s.Length());
    }

    // Without a valid state the default record is returned. Its nameHash of 0 is what makes IsName
    // answer false.
    AnimatorStateInfo Info(const Playback& p) const {
        AnimatorStateInfo info;
        const AnimatorState* s = State(p.state);
        if (!s) return info;
        info.shortNameHash = info.nameHash = s->nameHash;
        info.fullPathHash = s->fullPathHash;
        info.length = s->Length();
        info.normalizedTime = Normalized(*s, p.time);
        info.speed = s->speed;
        info.loop = s->Loops();
        return info;
    }
};

// Accepts the plain name as well as the "Base Layer." form by comparing the hash with both. A
// nameHash of 0 marks an empty record, which matches no name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    return nameHash != 0 &&
           (AnimatorStringToHash(name) == nameHash || AnimatorStringToHash(name) == fullPathHash);
}

Animator::Animator() : m_impl(std::make_unique<Impl>()) {}
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("m_controller", &Animator::m_controller)
        .Field("m_updateMode", &Animator::m_updateMode)
        .Field("m_speed", &Animator::m_speed)
        .Field("m_keepStateOnDisable", &Animator::m_keepStateOnDisable);
}

// The controller bound by the last Rebind. After m_controller is assigned this still gives the old
// one until the next Advance or Rebind.
const AnimatorController* Animator::Controller() const {
    return m_impl->controller.get();
}

// Resolves curve paths to targets in a first pass and reads rest values in a second. It also
// resets the state machine, so parameters set earlier are lost. The rest values are whatever the
// objects hold at this moment, so calling it in the middle of an animation records the animated
// pose.
void Animator::Rebind() {
    Impl& d = *m_impl;
    d.controller = m_controller.Get();
    d.bound = true;
    d.targets.clear();
    d.curveTargets.clear();
    d.ResetState();
    if (!d.controller) return;
    std::unordered_map<std::string, int> byPath;
    for (const AnimatorState& s : d.controller->states) {
        // Added before the clip check, so that a state without a clip has an entry too and
        // curveTargets can be indexed by state.
        std::vector<int>& map = d.curveTargets.emplace_back();
        if (!s.clip) continue;
        for (const AnimationCurveBinding& c : s.clip->curves) {
            // Paths that weren't found are stored as -1, so they are neither searched nor reported
            // again for later curves.
            auto it = byPath.find(c.path);
            int index;
            if (it != byPath.end()) {
                index = it->second;
            } else {
                Transform* t = GetTransform().Find(c.path);
                index = -1;
                if (t) {
                    Target target;
                    GameObject& go = t->GetGameObject();
                    target.object.Reset(&go);
                    target.rect.Reset(RectTransform::Of(go));
                    target.graphic.Reset(go.GetComponent<Graphic>());
                    index = static_cast<int>(d.targets.size());
                    d.targets.push_back(std::move(target));
                } else {
                    d.WarnOnce(*this, "path:" + c.path,
                               "no object at \"" + c.path + "\" for state \"" + s.name + "\"");
                }
                byPath[c.path] = index;
            }
            if (index >= 0) d.targets[index].used |= Bit(c.channel);
            // Missing targets are pushed as well: the list must stay parallel to the clip's
            // curves, because sampling uses one index for both.
            map.push_back(index);
        }
    }
    // Rest values: what every property was before the animator touched it.
    for (Target& t : d.targets) {
        // A separate pass, because the warnings below depend on the used mask, which is complete
        // only after the curves of all states have been seen.
        GameObject* go = t.object.Get();
        if (!go) continue;
        Transform& tr = go->GetTransform();
        Vec3 p = tr.LocalPosition(), e = tr.LocalEulerAngles(), s = tr.LocalScale();
        float* r = t.rest;
        for (int i = 0; i < 3; ++i) {
            r[static_cast<int>(AnimChannel::PositionX) + i] = p[i];
            r[static_cast<int>(AnimChannel::RotationX) + i] = e[i];
            r[static_cast<int>(AnimChannel::ScaleX) + i] = s[i];
        }
        if (RectTransform* rt = t.rect.Get()) {
            Vec2 a = rt->AnchoredPosition();
            r[static_cast<int>(AnimChannel::AnchoredX)] = a.x;
            r[static_cast<int>(AnimChannel::AnchoredY)] = a.y;
        } else if (t.used & kAnchoredBits) {
            d.WarnOnce(*this, "rect:" + go->Name(), "\"" + go->Name() + "\" has no RectTransform to animate");
        }
        if (Graphic* g = t.graphic.Get()) {
            Color c = g->GetColor();
            r[static_cast<int>(AnimChannel::ColorR)] = c.r;
            r[static_cast<int>(AnimChannel::ColorG)] = c.g;
            r[static_cast<int>(AnimChannel::ColorB)] = c.b;
            r[static_cast<int>(AnimChannel::ColorA)] = c.a;
        } else if (t.used & kColorBits) {
            d.WarnOnce(*this, "graphic:" + go->Name(), "\"" + go->Name() + "\" has no graphic to colour");
        }
        // Flags share the float arrays with the other channels: 1 is active, 0 is inactive.
        r[static_cast<int>(AnimChannel::Active)] = go->ActiveSelf() ? 1.0f : 0.0f;
    }
}

// --- parameters -------------------------------------------------------------------------------------------

namespace {

// Finds a parameter and checks its type; -1 tells the caller to do nothing. Without a controller
// it gives -1 silently. D is deduced because Impl is a private type that a free function can't
// name.
template <class D>
int ParameterIndex(const Animator& owner, D& d, std::string_view name, AnimatorParameterType wanted,
                   bool warn) {
    if (!d.controller) return -1;
    int index = d.controller->FindParameter(name);
    if (index < 0) {
        if (warn)
            d.WarnOnce(owner, "param:" + std::string(name), "no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    AnimatorParameterType type = d.controller->parameters[index].type;
    // A trigger may be used as a bool, so SetBool and GetBool accept it. The reverse is refused:
    // SetTrigger on a bool parameter warns and changes nothing.
    bool compatible =
        type == wanted || (wanted == AnimatorParameterType::Bool && type == AnimatorParameterType::Trigger);
    if (!compatible) {
        if (warn)
            d.WarnOnce(owner, "type:" + std::string(name),
                       "parameter \"" + std::string(name) + "\" has another type");
        return -1;
    }
    return index;
}

}  // namespace

// Queries may come before the first update (another component's first frame): bind on demand.
void Animator::EnsureBound() const {
    // Binding is delayed work that const queries may need too, hence the cast. The flag is set
    // even if there is no controller; a controller assigned later is picked up by Advance.
    if (!m_impl->bound) const_cast<Animator*>(this)->Rebind();
}

void Animator::SetBool(std::string_view name, bool value) {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Bool, true);
    // All parameter types are stored as floats, so conditions can compare them in one way.
    if (i >= 0) m_impl->params[i] = value ? 1.0f : 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Float, true);
    // NaN and infinity are dropped and the old value stays.
    if (i >= 0 && std::isfinite(value)) m_impl->params[i] = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Int, true);
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
    if (i >= 0) m_impl->params[i] = static_cast<float>(value);
}

void Animator::SetTrigger(std::string_view name) {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Trigger, true);
    // Stays set over any number of frames until a transition that lists it fires, or until it is
    // cleared or reset.
    if (i >= 0) m_impl->params[i] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Trigger, true);
    if (i >= 0) m_impl->params[i] = 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Bool, true);
    return i >= 0 && m_impl->params[i] != 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Float, true);
    return i >= 0 ? m_impl->params[i] : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    EnsureBound();
    int i = ParameterIndex(*this, *m_impl, name, AnimatorParameterType::Int, true);
    return i >= 0 ? static_cast<int>(m_impl->params[i]) : 0;
}

// Doesn't warn and accepts any type, so it can be used to probe for optional parameters.
bool Animator::HasParameter(std::string_view name) const {
    EnsureBound();
    return m_impl->controller && m_impl->controller->FindParameter(name) >= 0;
}

namespace {
// Lets the overloads by hash reuse the ones by name with their type checks. The view points into
// the controller's own list, so it is valid only as long as that controller. An unknown hash gives
// an empty view, and the call is then dropped without a warning.
std::string_view NameOf(const AnimatorController* c, int hash) {
    if (!c) return {};
    int i = c->FindParameter(hash);
    return i >= 0 ? std::string_view(c->parameters[i].name) : std::string_view{};
}
}  // namespace

void Animator::SetBool(int id, bool value) {
    EnsureBound();
    if (auto n = NameOf(Controller(), id); !n.empty()) SetBool(n, value);
}
void Animator::SetFloat(int id, float value) {
    EnsureBound();
    if (auto n = NameOf(Controller(), id); !n.empty()) SetFloat(n, value);
}
void Animator::SetInteger(int id, int value) {
    EnsureBound();
    if (auto n = NameOf(Controller(), id); !n.empty()) SetInteger(n, value);
}
void Animator::SetTrigger(int id) {
    EnsureBound();
    if (auto n = NameOf(Controller(), id); !n.empty()) SetTrigger(n);
}

// --- state ------------------------------------------------------------------------------------------------

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureBound();
    return layer == 0 ? m_impl->Info(m_impl->current) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    EnsureBound();
    // The next record isn't cleared when a transition ends, so the flag has to be tested or the
    // old destination would be reported.
    return layer == 0 && m_impl->inTransition ? m_impl->Info(m_impl->next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    EnsureBound();
    return layer == 0 && m_impl->inTransition;
}

// Replaces the current playback and drops a running transition. Normalised time is scaled by the
// state's length: 1.5 in a 2 second state starts at 3 seconds, in its second pass if it loops.
// Negative times count as 0. Since entered is false, events exactly at the start time will fire.
// The pose changes at the next Advance.
void Animator::Play(std::string_view state, float normalizedTime) {
    EnsureBound();
    Impl& d = *m_impl;
    int index = d.controller ? d.controller->FindState(state) : -1;
    if (index < 0) {
        d.WarnOnce(*this, "state:" + std::string(state), "no state \"" + std::string(state) + "\"");
        return;
    }
    d.current = {index,
                 std::max(0.0f, normalizedTime) * static_cast<double>(d.controller->states[index].Length()),
                 false};
    d.inTransition = false;
}

// The current state goes on playing while the new one is blended in. If a transition is already
// running, its destination is replaced and the blend starts again from the current state.
void Animator::CrossFade(std::string_view state, float duration) {
    EnsureBound();
    Impl& d = *m_impl;
    int index = d.controller ? d.controller->FindState(state) : -1;
    if (index < 0) {
        d.WarnOnce(*this, "state:" + std::string(state), "no state \"" + std::string(state) + "\"");
        return;
    }
    // Written as a negated comparison so that NaN is caught along with 0 and negative durations;
    // they all become an immediate jump.
    if (!(duration > 0.0f)) {
        Play(state);
        return;
    }
    d.next = {index, 0.0, false};
    d.inTransition = true;
    d.transitionElapsed = 0;
    d.transitionDuration = duration;
}

namespace {

// True only if all conditions hold. An empty list is true as well, which is how a transition with
// just an exit time passes. Parameter indices were checked when the controller was loaded.
// Triggers are only read here; Advance clears them once a transition really fires.
bool ConditionsHold(const AnimatorTransition& t, const AnimatorController& c,
                    const std::vector<float>& params) {
    for (const AnimatorCondition& cond : t.conditions) {
        float v = params[cond.parameter];
        bool isInt = c.parameters[cond.parameter].type == AnimatorParameterType::Int;
        // Int parameters hold whole numbers, so the threshold is rounded to match: 1.6 becomes 2,
        // and Greater then needs at least 3.
        float threshold = isInt ? std::round(cond.threshold) : cond.threshold;
        bool holds = false;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                holds = v != 0.0f;
                break;
            case AnimatorConditionMode::IfNot:
                holds = v == 0.0f;
                break;
            case AnimatorConditionMode::Greater:
                holds = v > threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = v < threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = v == threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v != threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Exit times below 1 on a looping state come round every pass; otherwise they are reached once.
bool ExitReached(const AnimatorTransition& t, const AnimatorState& s, float before, float now) {
    if (!t.hasExitTime) return true;
    float e = t.exitTime;
    if (now < e) return false;
    // From here on the answer stays true, so the transition can wait past its exit time for its
    // conditions.
    if (!s.Loops() || e >= 1.0f) return true;
    float fraction = now - std::floor(now);
    // The first test covers the rest of a pass after the exit time; the second catches a step
    // across the end of a pass. With exit time 0.75, a step from 1.7 to 2.1 has fraction 0.1, but
    // floor(1.35) = 1 exceeds floor(0.95) = 0, so it counts.
    return fraction >= e || std::floor(now - e) > std::floor(before - e);
}

}  // namespace

// A step of 0 still samples and writes the pose, so Play followed by Advance(0) shows the new
// state at once.
void Animator::Advance(float seconds) {
    // Comparing controllers makes a newly assigned m_controller take effect here without an
    // explicit Rebind.
    if (!m_impl->bound || m_impl->controller != m_controller.Get()) Rebind();
    Impl& d = *m_impl;
    if (!d.controller) return;
    // A negative product becomes 0, so playback doesn't run backwards; NaN or infinite input
    // counts as no time.
    float dt = std::isfinite(seconds) && std::isfinite(m_speed) ? std::max(0.0f, seconds * m_speed) : 0.0f;

    // Moves one playback by dt and collects the events it passes. The interval excludes its start
    // and includes its end, so an event on the border of two frames fires once. Only the first
    // step in a state includes its start.
    auto advance = [&](Playback& p, float& before, float& after) {
        const AnimatorState* s = d.State(p.state);
        if (!s) return;
        double len = s->Length();
        double t0 = p.time, t1 = t0 + static_cast<double>(dt) * s->speed;
        before = Impl::Normalized(*s, t0);
        after = Impl::Normalized(*s, t1);
        if (s->clip) {
            for (const AnimationEventData& e : s->clip->events) {
                if (s->Loops()) {
                    // Every pass k puts the event at e.time + k * length.
                    double lo = (t0 - e.time) / len, hi = (t1 - e.time) / len;
                    // With length 2, an event at 0.5 and a step from 0.4 to 2.6, lo is -0.05 and
                    // hi is 1.05, so passes 0 and 1 fire. If t0 is exactly on the event, floor + 1
                    // skips it while ceil keeps it for a state just entered.
                    int64_t first = p.entered ? static_cast<int64_t>(std::floor(lo)) + 1
                                              : static_cast<int64_t>(std::ceil(lo));
                    int64_t last = static_cast<int64_t>(std::floor(hi));
                    // An event placed beyond the clip's length would otherwise fire early, through
                    // a negative pass number.
                    first = std::max<int64_t>(first, 0);
                    // Limits a single event to 1000 calls per step, so a huge step over a very
                    // short clip can't flood the queue.
                    for (int64_t k = first; k <= last && k - first < 1000; ++k)
                        d.events.push_back({&e, s->name});
                } else if (e.time <= len && (p.entered ? t0 < e.time : t0 <= e.time) && e.time <= t1) {
                    // Without looping an event fires at most once, and one placed after the
                    // state's length is skipped.
                    d.events.push_back({&e, s->name});
                }
            }
        }
        p.time = t1;
        // Set even for a step of 0, so a paused animator doesn't repeat the events at its start
        // time.
        p.entered = true;
    };

    float before = 0, after = 0, ignoreA = 0, ignoreB = 0;
    advance(d.current, before, after);
    if (d.inTransition) {
        // Exit times aren't tested during a transition, so the destination's normalised times are
        // thrown away.
        advance(d.next, ignoreA, ignoreB);
        d.transitionElapsed += dt;
        if (d.transitionElapsed >= d.transitionDuration) {
            // The destination keeps its time and its entered flag, so it plays on without a jump
            // and its start events don't fire twice.
            d.current = d.next;
            d.inTransition = false;
        }
    } else if (const AnimatorState* s = d.State(d.current.state)) {
        // One transition per frame: any-state transitions first, then the state's own, in order.
        const AnimatorTransition* fire = nullptr;
        for (const AnimatorTransition& t : d.controller->anyState) {
            // Without this an any-state transition whose condition stays true would restart its
            // own destination again and again.
            if (t.to == d.current.state && !t.canTransitionToSelf) continue;
            if (ConditionsHold(t, *d.controller, d.params)) {
                fire = &t;
                break;
            }
        }
        if (!fire)
            for (const AnimatorTransition& t : s->transitions)
                if (ExitReached(t, *s, before, after) && ConditionsHold(t, *d.controller, d.params)) {
                    fire = &t;
                    break;
                }
        if (fire) {
            // Only the triggers named by the chosen transition are used up; others stay set for a
            // later one.
            for (const AnimatorCondition& c : fire->conditions)
                if (d.controller->parameters[c.parameter].type == AnimatorParameterType::Trigger)
                    d.params[c.parameter] = 0;
            const AnimatorState& to = d.controller->states[fire->to];
            // The offset is a fraction of the destination's length: 0.25 of a 2 second state
            // starts at 0.5 seconds.
            Playback target{fire->to, static_cast<double>(fire->offset) * to.Length(), false};
            if (fire->duration > 0.0f) {
                // The blend weight is still 0 in this frame, so the pose below is that of the old
                // state; a transition without duration shows the new state right away.
                d.next = target;
                d.inTransition = true;
                d.transitionElapsed = 0;
                d.transitionDuration = fire->duration;
            } else {
                d.current = target;
            }
        }
    }

    // Pose: each state gives every bound channel a value (its curve, or the rest value); a transition blends.
    size_t n = d.targets.size() * kChannels;
    d.sampleA.assign(n, 0);
    d.sampleB.assign(n, 0);
    // Both arrays start from the rest values and curves overwrite only their own channels. A state
    // without a clip therefore means the rest pose.
    for (size_t i = 0; i < d.targets.size(); ++i)
        for (int c = 0; c < kChannels; ++c)
            d.sampleA[i * kChannels + c] = d.sampleB[i * kChannels + c] = d.targets[i].rest[c];
    auto sample = [&](const Playback& p, std::vector<float>& out) {
        const AnimatorState* s = d.State(p.state);
        if (!s || !s->clip) return;
        double len = s->Length();
        // Looping states fold the time back, so 2.5 seconds of a 2 second clip samples 0.5. Others
        // hold the pose at their end.
        double t = s->Loops() ? std::fmod(p.time, len) : std::min(p.time, len);
        const std::vector<int>& map = d.curveTargets[p.state];
        for (size_t i = 0; i < s->clip->curves.size(); ++i) {
            if (map[i] < 0) continue;
            const AnimationCurveBinding& c = s->clip->curves[i];
            out[map[i] * kChannels + static_cast<int>(c.channel)] = c.Evaluate(static_cast<float>(t));
        }
    };
    sample(d.current, d.sampleA);
    float w = 0;
    if (d.inTransition) {
        sample(d.next, d.sampleB);
        w = d.transitionDuration > 0 ? Clamp01(d.transitionElapsed / d.transitionDuration) : 1.0f;
    }
    for (size_t i = 0; i < d.targets.size(); ++i) {
        Target& t = d.targets[i];
        GameObject* go = t.object.Get();
        // The object was destroyed after binding; the other targets are still posed.
        if (!go) continue;
        float v[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            float a = d.sampleA[i * kChannels + c], b = d.sampleB[i * kChannels + c];
            v[c] = a + (b - a) * w;
        }
        // Flags do not blend: the state that weighs more decides.
        v[static_cast<int>(AnimChannel::Active)] =
            w < 0.5f ? d.sampleA[i * kChannels + static_cast<int>(AnimChannel::Active)]
                     : d.sampleB[i * kChannels + static_cast<int>(AnimChannel::Active)];
        Transform& tr = go->GetTransform();
        auto vec3 = [&](AnimChannel first) {
            int f = static_cast<int>(first);
            return Vec3(v[f], v[f + 1], v[f + 2]);
        };
        // One animated axis is enough to write the whole vector, with rest values for the axes
        // that no curve sets. Changes other code makes to those axes are overwritten on each
        // Advance.
        if (t.used & kPositionBits) {
            Vec3 p = vec3(AnimChannel::PositionX);
            if (p != tr.LocalPosition()) tr.SetLocalPosition(p);
        }
        if (t.used & kRotationBits) tr.SetLocalEulerAngles(vec3(AnimChannel::RotationX));
        if (t.used & kScaleBits) {
            Vec3 s = vec3(AnimChannel::ScaleX);
            if (s != tr.LocalScale()) tr.SetLocalScale(s);
        }
        if (t.used & kAnchoredBits)
            if (RectTransform* rt = t.rect.Get())
                rt->SetAnchoredPosition({v[static_cast<int>(AnimChannel::AnchoredX)],
                                         v[static_cast<int>(AnimChannel::AnchoredY)]});
        // An alpha curve alone also writes red, green and blue, from their rest values.
        if (t.used & kColorBits)
            if (Graphic* g = t.graphic.Get())
                g->SetColor(Color(
                    v[static_cast<int>(AnimChannel::ColorR)], v[static_cast<int>(AnimChannel::ColorG)],
                    v[static_cast<int>(AnimChannel::ColorB)], v[static_cast<int>(AnimChannel::ColorA)]));
        if (t.used & Bit(AnimChannel::Active)) {
            bool active = v[static_cast<int>(AnimChannel::Active)] >= 0.5f;
            // Called only on a real change, as switching an object on or off can run code in its
            // components.
            if (active != go->ActiveSelf()) go->SetActive(active);
        }
    }

    // Events last: their handlers may change parameters, play states or destroy objects.
    std::vector<PendingEvent> events;
    // The queue is moved to a local list first, so a handler that calls Advance again doesn't
    // change the list being walked.
    events.swap(d.events);
    // A handler may destroy this animator. The reference shows that, and the loop ends before
    // members are used again.
    Ref<Animator> self(this);
    for (const PendingEvent& pe : events) {
        if (!self) break;
        const AnimationEventData& e = *pe.data;
        AnimationEvent ev{e.function, e.stringParameter, e.intParameter, e.floatParameter, e.time, pe.state};
        MethodArg arg;
        switch (e.arg) {
            case AnimationEventData::Arg::String:
                arg = e.stringParameter;
                break;
            case AnimationEventData::Arg::Int:
                arg = e.intParameter;
                break;
            case AnimationEventData::Arg::Float:
                arg = e.floatParameter;
                break;
            case AnimationEventData::Arg::None:
                break;
        }
        GameObject& go = GetGameObject();
        int handled = MethodRegistry::Invoke(go, e.function, arg);
        // Receivers are gathered as references before any is called, since a handler may add or
        // remove components while the list would be walked.
        std::vector<Ref<Component>> receivers;
        for (auto& c : go.Components())
            if (dynamic_cast<IAnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
        for (auto& ref : receivers) {
            Component* c = ref.Get();
            // An earlier handler may have destroyed or disabled this one.
            if (!c || !c->IsActiveAndEnabled()) continue;
            dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(ev);
            ++handled;
        }
        if (handled == 0 && self)
            m_impl->WarnOnce(*this, "event:" + e.function,
                             "nothing receives the animation event \"" + e.function + "\"");
    }
}

void Animator::OnEnable() {}

// The pose and the bindings are left alone; only playback and parameters go back. An animator that
// was never bound has nothing to reset.
void Animator::OnDisable() {
    if (!m_keepStateOnDisable && m_impl->bound) m_impl->ResetState();
}

void Animator::OnLateUpdate() {
    Advance(m_updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace engine
