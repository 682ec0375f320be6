/*
 * Runs tweens and sequences out of one shared slot pool. A handle is a slot index plus generation,
 * which Get turns into live data or null. Tweens::Update spends each root's delay, has Capture
 * read the start value, and passes the new position to Render, which applies the plugin or, for a
 * sequence, lets RenderChildren render the nested tweens. User callbacks can kill or create tweens
 * midway, so kills only mark a slot, Busy scopes put off the freeing, and StillAlive is checked
 * after callbacks. The state has no lock, so calls must not overlap between threads.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SlotPool.h"

namespace engine {

namespace {

// The values index TweenData::callbacks and arrive as plain ints in DoSetCallback, so reordering
// them changes which event a number means.
enum Callback { kOnStart, kOnUpdate, kOnStep, kOnComplete, kOnKill, kCallbackCount };

struct Child {
    TweenId tween;  // empty for a callback
    std::function<void()> callback;
    // Where the child's delay begins on the timeline, not its motion: start 2, delay 0.5 and two
    // loops of 1 s give extent 2.5, motion from 2.5 and an end at 4.5.
    float start = 0;
    float extent = 0;      // delay + all loops of the child, fixed when it was added
    float lastLocal = -1;  // child time last rendered; -1: not rendered in this loop
};

// State of one tween or one sequence. The plugin is null for sequences and delayed calls, which
// have no value of their own to write.
struct TweenData {
    // Its slot's generation when created: tells the tween a caller holds from a later one in the same slot.
    uint32_t generation = 0;
    bool alive = false;
    bool isSequence = false;
    std::unique_ptr<detail::TweenPlugin> plugin;

    float duration = 0;  // one loop; a sequence's timeline length
    float delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    // Wins over ease while it is set.
    std::shared_ptr<Curve> curve;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;
    bool hasTarget = false;
    InstanceId target;
    std::function<void()> callbacks[kCallbackCount];

    bool playing = true;
    bool captured = false;  // start value read (once per life)
    // Restart clears this but leaves captured set, so a replay waits out the delay again yet keeps
    // the first start value and does not fire OnStart twice.
    bool begun = false;     // delay over
    bool complete = false;
    float delayElapsed = 0;
    double position = 0;  // seconds after the delay, over all loops
    int completedLoops = 0;
    // 0 means not nested, so the pool must not hand out slot 0 to a sequence.
    uint32_t parent = 0;  // slot of the owning sequence

    // Sequences
    std::vector<Child> children;
    float lastChildStart = 0;   // where Join puts the next entry
    // Starts at -1 so that a callback placed at 0 still counts as crossed by the first pass.
    double localPosition = -1;  // timeline position last rendered in the current loop
    int renderedLoop = 0;
    // Set at the first start and not cleared again; EditableSequence then refuses changes.
    bool locked = false;
};

// A killed tween stays in its slot, marked dead, until no update or callback chain is running; only then
// is the slot freed (and its generation bumped) for reuse.
struct State {
    SlotPool<TweenData, TweenId> pool;
    std::vector<TweenId> pendingFree;
    // Slots that Update drives. A tween added to a sequence stays listed until the next flush, so
    // loops over this list also test parent.
    std::vector<uint32_t> roots;
    // Depth of nested Busy scopes; slots are freed only when it returns to 0.
    int busy = 0;
    TweenDefaults defaults;
};

State& S() {
    static State s;
    return s;
}

/// The tween in a slot, dead or alive; slots named by roots and parents are never freed while named.
TweenData& At(uint32_t index) {
    State& s = S();
    return *s.pool.Get(s.pool.IdAt(index));
}

// Dead tweens can still sit in the pool until the flush, so finding the slot is not enough.
TweenData* Get(TweenId id) {
    TweenData* d = S().pool.Get(id);
    return d && d->alive ? d : nullptr;
}

TweenId IdOf(uint32_t index) {
    return S().pool.IdAt(index);
}

void FlushFrees() {
    State& s = S();
    // Drop the roots first: they are named by index and must not outlive their slot.
    std::erase_if(s.roots, [&](uint32_t i) {
        const TweenData& d = At(i);
        return !d.alive || d.parent != 0;
    });
    for (TweenId id : s.pendingFree) s.pool.Remove(id);
    s.pendingFree.clear();
}

// Frees of killed slots wait until no update or callback chain is running, so pointers held on the stack
// stay valid (they read as dead instead of being reused).
struct Busy {
    Busy() { ++S().busy; }
    // Scopes nest: a KillData inside Update takes the count from 2 to 1 and leaves the flush to
    // Update's own scope.
    ~Busy() {
        if (--S().busy == 0) FlushFrees();
    }
};

// Tells whether the loops end; it does not check for NaN or infinity.
bool IsFinite(const TweenData& d) {
    return d.loops >= 0;
}
int LoopCount(const TweenData& d) {
    return d.loops < 0 ? INT_MAX : std::max(1, d.loops);
}

// Excludes the delay. Infinity for endless tweens lets clamping and end tests work without a
// special case.
double FullDuration(const TweenData& d) {
    if (!IsFinite(d)) return std::numeric_limits<double>::infinity();
    return static_cast<double>(d.duration) * LoopCount(d);
}

// Alive and still the same tween (a callback may have killed it).
bool StillAlive(const TweenData& d, uint32_t gen) {
    return d.alive && d.generation == gen;
}

void Fire(TweenData& d, Callback which) {
    if (!d.callbacks[which]) return;
    auto fn = d.callbacks[which];  // the callback may replace itself or kill the tween
    fn();
}

// A curve comes first, then the tween's own ease, then the default. A sequence without an ease
// stays linear, so the default does not distort the timing of its children. The default is looked
// up at each render, so changing it also affects running tweens.
float EaseFraction(const TweenData& d, float t) {
    if (d.curve) return d.curve->Evaluate(t);
    Ease e = d.ease == Ease::Unset ? (d.isSequence ? Ease::Linear : S().defaults.ease) : d.ease;
    return Evaluate(e, t, d.overshoot, d.period);
}

void KillData(TweenData& d, uint32_t index, bool complete);
bool Render(TweenData& d, double position);

// Ends the delay. The first call also reads the start value, locks a sequence against edits and
// fires OnStart; later calls, after a restart, only set begun. False means that OnStart killed the
// tween.
bool Capture(TweenData& d) {
    uint32_t gen = d.generation;
    if (!d.captured) {
        // Set before OnStart fires: if that callback calls Complete, Capture is entered again and
        // must not repeat this block.
        d.captured = true;
        if (d.plugin) {
            d.plugin->Capture();
            if (d.relative) d.plugin->MakeRelative();
        }
        if (d.isSequence) d.locked = true;
        Fire(d, kOnStart);
    }
    d.begun = true;
    return StillAlive(d, gen);
}

// Maps a position over all loops to the loops completed, the loop it falls in and the seconds into that
// loop (mirrored on the backward loops of a yoyo). Kept in double so timeline marks land exactly.
void LoopAndLocal(const TweenData& d, double position, int& completed, int& loop, double& local) {
    int loops = LoopCount(d);
    // Avoids dividing by zero. All loops count as done at once, or one loop if the tween is
    // endless.
    if (d.duration <= 0.0f) {
        completed = IsFinite(d) ? loops : 1;
        loop = completed - 1;
        local = 0.0;
        return;
    }
    double full = FullDuration(d);
    // Three loops of 2 s end at 6 s. The division below would read that as second 0 of a fourth
    // loop, while the tween has to show second 2 of the third.
    if (IsFinite(d) && position >= full) {
        completed = loops;
        loop = loops - 1;
        local = d.duration;
    } else {
        // The cap keeps the cast to int from overflowing on very short loops.
        completed = static_cast<int>(std::min<double>(std::floor(position / d.duration), INT_MAX - 1));
        loop = completed;
        local = position - static_cast<double>(completed) * d.duration;
    }
    // With 2 s loops, position 2.5 is 0.5 s into loop 1, which runs backwards, so local becomes
    // 1.5. A two-loop yoyo ends at 0, on its start value.
    if (d.loopType == LoopType::Yoyo && (loop % 2) == 1) local = d.duration - local;
}

// Lets Render keep the double position of a linear sequence instead of passing it through a float
// fraction, which could miss a timeline mark. It has to agree with the choices in EaseFraction.
bool IsLinear(const TweenData& d) {
    if (d.curve) return false;
    return d.ease == Ease::Linear || (d.ease == Ease::Unset && d.isSequence);
}

// Moves a sequence's timeline from localPosition to local and visits the children in the direction
// of travel. False means that the sequence itself was killed; the death of a child does not stop
// the pass.
bool RenderChildren(TweenData& seq, double local) {
    uint32_t gen = seq.generation;
    bool forward = local >= seq.localPosition;
    double previous = seq.localPosition;
    // Stored before the visits, so a callback that renders this sequence again measures from the
    // new place.
    seq.localPosition = local;
    auto visit = [&](Child& c) -> bool {
        if (!c.tween) {
            // The interval excludes its start and includes its end. A mark at 1.0 fires on the
            // step from 0.5 to 1.0 and not on the next one to 1.5. Backward passes fire none.
            if (forward && previous < c.start && c.start <= local && c.callback) {
                auto fn = c.callback;
                fn();
                if (!StillAlive(seq, gen)) return false;
            }
            return true;
        }
        TweenData* child = Get(c.tween);
        if (!child) return true;
        // Only the child whose object is gone dies; its time stays on the timeline and the others
        // play on.
        if (child->hasTarget && !Object::IsAlive(child->target)) {
            KillData(*child, c.tween.index, false);
            return StillAlive(seq, gen);
        }
        double childLocal = std::clamp(local - c.start, 0.0, static_cast<double>(c.extent));
        // Past either end the clamped time stays the same, so a finished child is not rendered
        // again on each pass.
        if (childLocal == c.lastLocal) return true;
        // While the delay runs, lastLocal is left at -1. Setting it to 0 would make a child of
        // zero extent look already rendered when its turn comes.
        bool reached = local >= c.start + child->delay;
        if (reached) {
            // The start value is read only when the timeline gets here, after earlier entries have
            // been applied, so a second tween of the same value continues from where the first
            // left it.
            if (!child->begun && !Capture(*child)) return StillAlive(seq, gen);
            c.lastLocal = static_cast<float>(childLocal);
            Render(*child, childLocal - child->delay);
        } else if (child->begun) {
            // Rewound to before the child's start: show its start value.
            c.lastLocal = static_cast<float>(childLocal);
            Render(*child, 0.0);
        }
        return StillAlive(seq, gen);
    };
    // Children are kept sorted by start, so forward and backward passes apply overlapping tweens of one
    // value in timeline order.
    if (forward) {
        for (size_t i = 0; i < seq.children.size(); ++i)
            if (!visit(seq.children[i])) return false;
    } else {
        for (size_t i = seq.children.size(); i-- > 0;)
            if (!visit(seq.children[i])) return false;
    }
    return true;
}

// No clamped child time equals -1, so each child is rendered afresh when the new loop reaches it.
void ResetChildMarks(TweenData& seq) {
    for (Child& c : seq.children) c.lastLocal = -1;
}

// Shows the tween at `position` seconds after its delay and fires the loop and completion callbacks that
// were crossed. False when the tween was killed on the way.
bool Render(TweenData& d, double position) {
    uint32_t gen = d.generation;
    double full = FullDuration(d);
    position = std::clamp(position, 0.0, full);
    int previousCompleted = d.completedLoops;
    int completed, loop;
    double local;
    LoopAndLocal(d, position, completed, loop, local);
    // A tween without length shows its end value at once.
    float fraction = d.duration > 0.0f ? static_cast<float>(local / d.duration) : 1.0f;

    if (d.isSequence) {
        if (loop != d.renderedLoop) {
            if (loop > d.renderedLoop) {
                // Finish the loop that was left, then start the new one from its beginning.
                bool endAtStart = d.loopType == LoopType::Yoyo && (d.renderedLoop % 2) == 1;
                // Only the loop being left is finished here; whole loops skipped by one large step
                // are not played through.
                if (!RenderChildren(d, endAtStart ? 0.0 : d.duration)) return false;
                // A yoyo turns round where it is. The other loop types first run the children back
                // to their start values.
                if (d.loopType != LoopType::Yoyo) {
                    if (!RenderChildren(d, 0.0)) return false;
                    d.localPosition = -1;  // callbacks at 0 fire again
                    ResetChildMarks(d);
                }
            } else {
                // Places the timeline at its end, so the pass into an earlier loop runs backwards
                // and fires no timeline callbacks.
                d.localPosition = d.duration;
            }
            d.renderedLoop = loop;
        }
        // An overshooting ease can take local past either end of the timeline; the clamp on child
        // time absorbs that.
        if (!IsLinear(d)) local = static_cast<double>(EaseFraction(d, fraction)) * d.duration;
        if (!RenderChildren(d, local)) return false;
    } else if (d.plugin) {
        // Only the incremental type tells the plugin which loop it is in.
        int increments = d.loopType == LoopType::Incremental ? loop : 0;
        d.plugin->Apply(EaseFraction(d, fraction), increments);
    }

    // Stored before the callbacks, so Elapsed() already gives the new time inside OnUpdate.
    d.position = position;
    Fire(d, kOnUpdate);
    if (!StillAlive(d, gen)) return false;
    if (completed > previousCompleted) {
        // Bounds the OnStep calls when one long frame crosses a huge number of tiny loops.
        int steps = std::min(completed - previousCompleted, 1000);
        // Updated before OnStep fires, so a callback that renders the tween again does not count
        // these loops twice.
        d.completedLoops = completed;
        for (int i = 0; i < steps; ++i) {
            Fire(d, kOnStep);
            if (!StillAlive(d, gen)) return false;
        }
    } else {
        d.completedLoops = completed;
    }
    bool done = IsFinite(d) && position >= full;
    // OnComplete fires on the change to complete only. Rendering an earlier position clears the
    // flag, so the tween can complete again, as a child does in each loop of its sequence.
    if (done && !d.complete) {
        d.complete = true;
        Fire(d, kOnComplete);
        if (!StillAlive(d, gen)) return false;
    } else if (!done) {
        d.complete = false;
    }
    return true;
}

// Marks the tween and its children dead and queues their slots. With complete set, a tween whose
// loops end is first brought to its end value, which fires the callbacks on the way; endless
// tweens just stop.
void KillData(TweenData& d, uint32_t index, bool complete) {
    if (!d.alive) return;
    Busy busy;
    uint32_t gen = d.generation;
    if (complete && !d.complete && IsFinite(d)) {
        // A false result here or from Render means that a callback already killed the tween, and
        // that inner call did the rest.
        if (!d.begun && !Capture(d)) return;
        if (!Render(d, FullDuration(d))) return;
        if (!StillAlive(d, gen)) return;
    }
    d.alive = false;  // handles read as inactive from here on, also inside the callbacks below
    // Children die with their sequence and are not completed on their own.
    for (Child& c : d.children)
        if (TweenData* child = Get(c.tween)) KillData(*child, c.tween.index, false);
    // Moved out so that it cannot run a second time. The slot is already queued when it runs, but
    // the Busy above keeps it from being reused until this call returns.
    auto onKill = std::move(d.callbacks[kOnKill]);
    S().pendingFree.push_back(IdOf(index));
    if (onKill) onKill();
}

// Copies autoKill and loopType from the defaults as they are now. The ease stays Unset and is
// resolved at render time. New tweens start as roots, even those that later join a sequence.
uint32_t Allocate() {
    State& s = S();
    TweenId id = s.pool.Emplace();
    uint32_t index = id.index;
    TweenData& d = At(index);
    d.generation = id.generation;
    d.alive = true;
    d.autoKill = s.defaults.autoKill;
    d.loopType = s.defaults.loopType;
    s.roots.push_back(index);
    return index;
}

// Callers react in two ways to false: the setters leave the old value alone, while Create falls
// back to a duration of 0.
bool CheckFinite(float v, const char* what) {
    if (std::isfinite(v)) return true;
    LogError("Tween {0} must be a finite number", what);
    return false;
}

// Root (not nested) and alive, or null with a warning for nested ones.
TweenData* Controllable(TweenId id, const char* operation) {
    TweenData* d = Get(id);
    if (d && d->parent != 0) {
        LogWarning("Tween: {0} is ignored for a tween inside a sequence", operation);
        return nullptr;
    }
    return d;
}

}  // namespace

// --- TweenRef -------------------------------------------------------------------------------------------

bool TweenRef::IsActive() const {
    return Get(m_id) != nullptr;
}

bool TweenRef::IsPlaying() const {
    TweenData* d = Get(m_id);
    // A nested tween has no clock of its own: unless it is complete itself, the outermost sequence
    // decides.
    if (!d || d->complete) return false;
    while (d && d->parent != 0) d = &At(d->parent);
    return d && d->alive && d->playing && !d->complete;
}

bool TweenRef::IsComplete() const {
    TweenData* d = Get(m_id);
    return d && d->complete;
}

bool TweenRef::IsNested() const {
    TweenData* d = Get(m_id);
    return d && d->parent != 0;
}

float TweenRef::Duration() const {
    TweenData* d = Get(m_id);
    return d ? d->duration : 0.0f;
}

// Leaves out the delay but counts all loops: halfway through the third 2 s loop it is 5.
float TweenRef::Elapsed() const {
    TweenData* d = Get(m_id);
    return d ? static_cast<float>(d->position) : 0.0f;
}

int TweenRef::CompletedLoops() const {
    TweenData* d = Get(m_id);
    return d ? d->completedLoops : 0;
}

InstanceId TweenRef::Target() const {
    TweenData* d = Get(m_id);
    return d && d->hasTarget ? d->target : InstanceId{};
}

void TweenRef::Play() {
    if (TweenData* d = Controllable(m_id, "Play")) d->playing = true;
}

void TweenRef::Pause() {
    if (TweenData* d = Controllable(m_id, "Pause")) d->playing = false;
}

void TweenRef::TogglePause() {
    if (TweenData* d = Controllable(m_id, "TogglePause")) d->playing = !d->playing;
}

void TweenRef::Restart() {
    TweenData* d = Controllable(m_id, "Restart");
    if (!d) return;
    Busy busy;
    uint32_t gen = d->generation;
    // Shows the start value right away, before the delay is waited out again. A tween that has not
    // begun has nothing to put back.
    if (d->begun) {
        d->completedLoops = 0;
        d->complete = false;
        // Back to loop 0 from the end of the timeline, so the rewind runs backwards and timeline
        // callbacks stay silent.
        if (d->isSequence && d->renderedLoop != 0) {
            d->renderedLoop = 0;
            d->localPosition = d->duration;
        }
        if (!Render(*d, 0.0) || !StillAlive(*d, gen)) return;
    }
    d->position = 0;
    d->completedLoops = 0;
    d->complete = false;
    d->begun = false;
    d->delayElapsed = 0;
    d->playing = true;
}

// Jumps to the end, skipping any delay that is left. Endless tweens have no end and are left
// running. With autoKill off the tween stays in place and can be restarted.
void TweenRef::Complete() {
    TweenData* d = Controllable(m_id, "Complete");
    if (!d || d->complete || !IsFinite(*d)) return;
    Busy busy;
    uint32_t gen = d->generation;
    if (!d->begun && !Capture(*d)) return;
    if (!Render(*d, FullDuration(*d)) || !StillAlive(*d, gen)) return;
    if (d->autoKill) KillData(*d, m_id.index, false);
}

void TweenRef::Kill(bool complete) {
    if (TweenData* d = Controllable(m_id, "Kill")) KillData(*d, m_id.index, complete);
}

void TweenRef::DoSetEase(Ease ease, float overshoot, float period) {
    if (TweenData* d = Get(m_id)) {
        d->ease = ease;
        d->overshoot = overshoot;
        d->period = period;
        // A curve would win over the ease just set.
        d->curve.reset();
    }
}

void TweenRef::DoSetEaseCurve(const Curve& curve) {
    if (TweenData* d = Get(m_id)) d->curve = std::make_shared<Curve>(curve);
}

void TweenRef::DoSetDelay(float seconds) {
    if (TweenData* d = Get(m_id); d && CheckFinite(seconds, "delay")) d->delay = std::max(0.0f, seconds);
}

void TweenRef::DoSetLoops(int loops, LoopType type) {
    TweenData* d = Get(m_id);
    if (!d) return;
    if (loops < 0 && d->parent != 0) {
        LogWarning("Tween: infinite loops are not possible inside a sequence; playing once");
        loops = 1;
    }
    // Any negative count is stored as -1, and 0 plays once.
    d->loops = loops < 0 ? -1 : std::max(1, loops);
    d->loopType = type;
}

void TweenRef::DoSetUpdate(bool unscaled) {
    if (TweenData* d = Get(m_id)) d->unscaled = unscaled;
}

void TweenRef::DoSetAutoKill(bool autoKill) {
    if (TweenData* d = Get(m_id)) d->autoKill = autoKill;
}

void TweenRef::DoSetTarget(InstanceId target) {
    if (TweenData* d = Get(m_id)) {
        d->target = target;
        // An empty id removes the target.
        d->hasTarget = static_cast<bool>(target);
    }
}

void TweenRef::DoSetRelative(bool relative) {
    // Read only by the first Capture, so it has no effect once the tween has started.
    if (TweenData* d = Get(m_id)) d->relative = relative;
}

void TweenRef::DoSetCallback(int which, std::function<void()> fn) {
    if (TweenData* d = Get(m_id); d && which >= 0 && which < kCallbackCount)
        d->callbacks[which] = std::move(fn);
}

// --- Sequence -------------------------------------------------------------------------------------------

namespace {

// Edits stop at the first start because RenderChildren holds references into the child list while
// callbacks run, and an insertion could move the entries.
TweenData* EditableSequence(TweenId id, const char* operation) {
    TweenData* d = Get(id);
    if (!d) return nullptr;
    if (!d->isSequence) return nullptr;
    if (d->locked || d->parent != 0) {
        LogWarning("Sequence: {0} is ignored once the sequence has started or is inside another", operation);
        return nullptr;
    }
    return d;
}

void AddChild(TweenData& seq, uint32_t seqIndex, TweenId id, float start, const char* operation) {
    TweenData* child = Get(id);
    if (!child) {
        LogWarning("Sequence: {0} of a dead tween is ignored", operation);
        return;
    }
    if (child == &seq || child->parent != 0 || child->begun) {
        LogWarning("Sequence: {0} needs a fresh tween that is not inside another sequence", operation);
        return;
    }
    if (child->loops < 0) {
        LogWarning("Tween: infinite loops are not possible inside a sequence; playing once");
        child->loops = 1;
    }
    // From here on the root loops skip the child, and the next flush takes it off the root list.
    child->parent = seqIndex;
    Child c;
    c.tween = id;
    c.start = std::max(0.0f, start);
    // Fixed now, so the delay and loops of a child have to be set before it is added.
    c.extent = child->delay + static_cast<float>(FullDuration(*child));
    // Keep children sorted by start; equal starts keep the order they were added in.
    auto at = std::upper_bound(seq.children.begin(), seq.children.end(), c.start,
                               [](float s, const Child& other) { return s < other.start; });
    seq.children.insert(at, std::move(c));
    seq.lastChildStart = std::max(0.0f, start);
    // Appending a child with delay 0.5 and two loops of 1 s to a 3 s sequence makes it 5.5 s long.
    seq.duration = std::max(seq.duration,
                            std::max(0.0f, start) + child->delay + static_cast<float>(FullDuration(*child)));
}

// The empty tween id marks the entry as a callback. One placed past the end lengthens the
// sequence: at 4 in a 3 s sequence, the length becomes 4.
void AddCallback(TweenData& seq, float at, std::function<void()> fn) {
    Child c;
    c.callback = std::move(fn);
    c.start = std::max(0.0f, at);
    auto pos = std::upper_bound(seq.children.begin(), seq.children.end(), c.start,
                                [](float s, const Child& other) { return s < other.start; });
    seq.children.insert(pos, std::move(c));
    seq.lastChildStart = std::max(0.0f, at);
    seq.duration = std::max(seq.duration, std::max(0.0f, at));
}

}  // namespace

Sequence& Sequence::Append(const TweenRef& tween) {
    if (TweenData* d = EditableSequence(m_id, "Append"))
        AddChild(*d, m_id.index, tween.Id(), d->duration, "Append");
    return *this;
}

// Starts together with the entry added last, callbacks included. After appending 1 s and then 2 s,
// a joined tween starts at 1.
Sequence& Sequence::Join(const TweenRef& tween) {
    if (TweenData* d = EditableSequence(m_id, "Join"))
        AddChild(*d, m_id.index, tween.Id(), d->lastChildStart, "Join");
    return *this;
}

Sequence& Sequence::Insert(float seconds, const TweenRef& tween) {
    if (TweenData* d = EditableSequence(m_id, "Insert"); d && CheckFinite(seconds, "insert time"))
        AddChild(*d, m_id.index, tween.Id(), seconds, "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Adds no entry, only length, so Append starts after the gap while Join still goes to the
    // entry before it.
    if (TweenData* d = EditableSequence(m_id, "AppendInterval"); d && CheckFinite(seconds, "interval"))
        d->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    TweenData* d = EditableSequence(m_id, "PrependInterval");
    if (!d || !CheckFinite(seconds, "interval")) return *this;
    seconds = std::max(0.0f, seconds);
    // Shifting all entries by the same amount keeps them sorted.
    for (Child& c : d->children) c.start += seconds;
    d->lastChildStart += seconds;
    d->duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (TweenData* d = EditableSequence(m_id, "AppendCallback")) AddCallback(*d, d->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    if (TweenData* d = EditableSequence(m_id, "InsertCallback"); d && CheckFinite(seconds, "callback time"))
        AddCallback(*d, seconds, std::move(fn));
    return *this;
}

// --- Tweens ---------------------------------------------------------------------------------------------

Tween Tweens::Create(std::unique_ptr<detail::TweenPlugin> plugin, float duration) {
    if (!CheckFinite(duration, "duration")) duration = 0;
    uint32_t index = Allocate();
    TweenData& d = At(index);
    d.plugin = std::move(plugin);
    d.duration = std::max(0.0f, duration);
    return Tween(IdOf(index));
}

Sequence Tweens::NewSequence() {
    uint32_t index = Allocate();
    TweenData& d = At(index);
    d.isSequence = true;
    return Sequence(IdOf(index));
}

// A tween with no plugin and no length: once the delay is over, its first render already counts as
// the end and fires fn.
Tween Tweens::DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime) {
    Tween t = Create(nullptr, 0.0f);
    t.SetDelay(seconds).SetUpdate(unscaledTime).OnComplete(std::move(fn));
    return t;
}

int Tweens::Kill(InstanceId target, bool complete) {
    if (!target) return 0;
    Busy busy;
    int count = 0;
    State& s = S();
    // OnKill callbacks can add roots while this runs, so the loop goes by index and reads the size
    // again each time. Tweens nested in sequences are not matched.
    for (size_t i = 0; i < s.roots.size(); ++i) {
        uint32_t index = s.roots[i];
        TweenData& d = At(index);
        if (d.alive && d.parent == 0 && d.hasTarget && d.target == target) {
            KillData(d, index, complete);
            ++count;
        }
    }
    return count;
}

int Tweens::KillAll(bool complete) {
    Busy busy;
    int count = 0;
    State& s = S();
    for (size_t i = 0; i < s.roots.size(); ++i) {
        uint32_t index = s.roots[i];
        TweenData& d = At(index);
        if (d.alive && d.parent == 0) {
            KillData(d, index, complete);
            ++count;
        }
    }
    return count;
}

bool Tweens::IsTweening(InstanceId target) {
    if (!target) return false;
    for (uint32_t index : S().roots) {
        const TweenData& d = At(index);
        if (d.alive && d.parent == 0 && d.hasTarget && d.target == target) return true;
    }
    return false;
}

// Counts paused tweens too; a sequence counts as one, without its children.
int Tweens::ActiveCount() {
    int count = 0;
    for (uint32_t index : S().roots) {
        const TweenData& d = At(index);
        if (d.alive && d.parent == 0) ++count;
    }
    return count;
}

void Tweens::Update(float scaledDelta, float unscaledDelta) {
    State& s = S();
    Busy busy;
    // Negative and non-finite steps count as 0, so a bad frame time cannot turn positions into
    // NaN.
    scaledDelta = std::isfinite(scaledDelta) ? std::max(0.0f, scaledDelta) : 0.0f;
    unscaledDelta = std::isfinite(unscaledDelta) ? std::max(0.0f, unscaledDelta) : 0.0f;
    // Tweens created by callbacks during this update start with the next one.
    size_t count = s.roots.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = s.roots[i];
        TweenData& d = At(index);
        if (!d.alive || d.parent != 0) continue;
        if (d.hasTarget && !Object::IsAlive(d.target)) {
            KillData(d, index, false);
            continue;
        }
        // A completed tween with autoKill off waits here until Restart.
        if (!d.playing || d.complete) continue;
        uint32_t gen = d.generation;
        float dt = d.unscaled ? unscaledDelta : scaledDelta;
        bool justBegun = false;
        if (!d.begun) {
            if (d.delayElapsed + dt < d.delay) {
                d.delayElapsed += dt;
                continue;
            }
            // Time left over from the delay goes into the motion: with 0.4 of 0.5 s waited, a 0.3
            // s frame moves the tween by 0.2 s.
            dt -= d.delay - d.delayElapsed;
            d.delayElapsed = d.delay;
            if (!Capture(d)) continue;
            justBegun = true;
        }
        // The first frame is rendered even when no time is left, which shows the start value and
        // lets zero-length tweens finish.
        if (dt <= 0.0f && !justBegun) continue;
        double position = d.position + dt;
        if (!IsFinite(d) && d.duration > 0.0f && position > d.duration * 4096.0) {
            // Keep precision on endless tweens; an even number of loops keeps the yoyo direction.
            double wrap = 2.0 * d.duration * std::floor(position / (2.0 * d.duration));
            position -= wrap;
            // Both loop marks follow the wrapped position, so Render sees no jump. With 1 s loops,
            // 4097.2 becomes 1.2 in loop 1, and the loop count goes on from 1.
            d.completedLoops = static_cast<int>(std::floor(position / d.duration));
            d.renderedLoop = d.completedLoops;
        }
        if (!Render(d, position) || !StillAlive(d, gen)) continue;
        if (d.complete && d.autoKill) KillData(d, index, false);
    }
}

// Drops all tweens, nested ones included, without firing OnKill or OnComplete. The ids are
// collected first so that the pool does not change while it is being walked.
void Tweens::Clear() {
    State& s = S();
    std::vector<TweenId> live;
    s.pool.ForEach([&](TweenId id, TweenData& d) {
        if (d.alive) live.push_back(id);
    });
    for (TweenId id : live) {
        // Called from a callback, slots are only marked, because frames further up the stack still
        // hold references to them.
        if (s.busy > 0) {
            s.pool.Get(id)->alive = false;
            s.pendingFree.push_back(id);
        } else {
            s.pool.Remove(id);
        }
    }
    // While busy, Update may still be indexing this list, so the flush tidies it later.
    if (s.busy == 0) s.roots.clear();
}

// Changes to autoKill and loopType reach only tweens created afterwards, while a new ease also
// applies to running tweens whose ease is Unset.
TweenDefaults& Tweens::Defaults() {
    return S().defaults;
}

}  // namespace engine
