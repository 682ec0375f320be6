// soundgen: synthesises every sound the game names into 16-bit mono WAV files.
//   soundgen <output folder>     writes <name>.wav for every sound
//   soundgen --list              prints the names
// Each sound is built from a few oscillators, filtered noise and envelopes; the output is deterministic.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples per second for the whole program: it turns seconds into buffer positions, sets the
// oscillator and filter steps, and goes into the WAV header, so all of these stay in agreement.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Saw, Triangle };

// Holds one clip as a float buffer whose length is fixed at construction. Tone and Noise add into
// it, so layers may overlap and come in any time order, and whatever runs past the end is dropped.
// Finish comes last, because it rescales and fades the buffer in place. Volumes are therefore
// relative: only the ratios between the layers of a clip affect the result.
class Synth {
  public:
    explicit Synth(double seconds, uint32_t seed = 1)
        : m_buf(static_cast<size_t>(seconds * kRate), 0.0f), m_seed(seed) {}

    /// A tone sweeping exponentially from f0 to f1, with a linear attack and an exponential decay.
    void Tone(double t0, double dur, double f0, double f1, Wave w, double vol, double attack = 0.005,
              double decay = 0.0, double vibratoHz = 0, double vibratoDepth = 0) {
        double phase = 0;
        size_t start = Index(t0), n = static_cast<size_t>(dur * kRate);
        for (size_t i = 0; i < n && start + i < m_buf.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double k = dur > 0 ? t / dur : 0;
            // Interpolates by ratio, so equal times cover equal musical intervals: halfway from
            // 300 to 900 Hz gives about 520, not 600. Both frequencies must be positive; equal
            // ones give a steady pitch.
            double f = f0 * std::pow(f1 / f0, k);
            // The depth is a fraction of the current pitch: 0.03 at 440 Hz swings between about
            // 427 and 453 Hz.
            if (vibratoDepth > 0) f *= 1.0 + vibratoDepth * std::sin(2 * kPi * vibratoHz * t);
            // Phase is accumulated in cycles instead of computed from t, because the frequency
            // changes per sample and multiplying it by t would bend the pitch.
            phase += f / kRate;
            // Wraps the phase to 0..1, the range on which the square, saw and triangle formulas in
            // Osc depend.
            phase -= std::floor(phase);
            m_buf[start + i] += static_cast<float>(vol * Osc(w, phase) * Envelope(t, dur, attack, decay));
        }
    }
    /// Noise through a one-pole low-pass (cutoff in Hz); `highpass` subtracts the low-passed part instead.
    void Noise(double t0, double dur, double vol, double cutoff, double attack = 0.002, double decay = 0.0,
               bool highpass = false) {
        size_t start = Index(t0), n = static_cast<size_t>(dur * kRate);
        // Converts the cutoff to the share of the remaining distance the filter covers per sample:
        // 3000 Hz gives about 0.35, 9000 Hz about 0.72. Higher cutoffs follow the noise more
        // closely.
        double a = 1.0 - std::exp(-2 * kPi * cutoff / kRate), lp = 0;
        for (size_t i = 0; i < n && start + i < m_buf.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double x = Random() * 2 - 1;
            lp += a * (x - lp);
            // The low-passed signal holds the slow part of the noise, so subtracting it leaves the
            // hiss above the cutoff.
            double y = highpass ? x - lp : lp;
            m_buf[start + i] += static_cast<float>(vol * y * Envelope(t, dur, attack, decay));
        }
    }
    void Chord(double t0, double dur, std::initializer_list<double> freqs, Wave w, double vol, double attack,
               double decay) {
        // The volume is shared among the notes, so their sum can't exceed vol: four notes at 0.8
        // get 0.2 each.
        for (double f : freqs) Tone(t0, dur, f, f, w, vol / static_cast<double>(freqs.size()), attack, decay);
    }
    /// A kick drum: a fast downward sine sweep.
    void Kick(double t0, double vol) { Tone(t0, 0.18, 140, 45, Wave::Sine, vol, 0.001, 0.05); }

    /// Scales the peak to `peak` and fades the last milliseconds (no click at the end).
    std::vector<float> Finish(double peak = 0.8) {
        float m = 0;
        for (float s : m_buf) m = std::max(m, std::abs(s));
        // A silent buffer has a peak of zero and is left alone, which avoids dividing by zero.
        if (m > 0)
            for (float& s : m_buf) s = static_cast<float>(s / m * peak);
        // 44100 / 200 is 220 samples, about 5 ms. The minimum keeps the backward index below from
        // passing the start of a shorter buffer.
        size_t fade = std::min<size_t>(m_buf.size(), kRate / 200);
        // Walks back from the end: the last sample is multiplied by 0, the one before by 1/220,
        // and so on up to 219/220.
        for (size_t i = 0; i < fade; ++i) m_buf[m_buf.size() - 1 - i] *= static_cast<float>(i) / fade;
        return m_buf;
    }

  private:
    // Negative start times are clamped to the beginning, since casting a negative double to size_t
    // is undefined.
    size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * kRate); }
    // Maps a phase in 0..1 to one sample. Sine, saw and triangle span -1 to 1.
    static double Osc(Wave w, double p) {
        switch (w) {
            case Wave::Sine:
                return std::sin(2 * kPi * p);
            case Wave::Square:
                // The square stays at 0.7 because it holds its full level all the time; its
                // average power is then close to that of a sine of amplitude 1.
                return p < 0.5 ? 0.7 : -0.7;
            case Wave::Saw:
                return 2 * p - 1;
            case Wave::Triangle:
                // Starts at its peak: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
                return 4 * std::abs(p - 0.5) - 1;
        }
        return 0;
    }
    static double Envelope(double t, double dur, double attack, double decay) {
        // An attack of zero starts at full level and skips the division.
        double e = attack > 0 && t < attack ? t / attack : 1.0;
        // The decay is a time constant counted from the note's start, not from the end of the
        // attack: with 0.05, the level is down to about 37% after 50 ms. Zero means no decay.
        if (decay > 0) e *= std::exp(-t / decay);
        double tail = dur - t;
        if (tail < 0.004) e *= std::max(0.0, tail / 0.004);  // no clicks at note ends
        return e;
    }
    // A linear congruential generator that relies on unsigned wraparound at 32 bits. The state
    // carries over between Noise calls, so reordering them within a clip changes its samples.
    double Random() {
        m_seed = m_seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in this kind of generator, and
        // scales the other 24 to 0 up to but not including 1.
        return static_cast<double>(m_seed >> 8) / static_cast<double>(1u << 24);
    }
    std::vector<float> m_buf;
    uint32_t m_seed;
};

// Equal temperament: 12 semitones double the frequency, so -12 gives 220 Hz and 3 gives about
// 523.25 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

std::vector<float> BackgroundMusic() {
    // Am - F - C - G, one bar each at 120 bpm, looped: bass on the beats, an arpeggio in eighths,
    // kick on 1 and 3, hats on the off-beats.
    const double beat = 0.5, bar = 4 * beat;
    // Four bars of 2 seconds each make an 8 second clip.
    Synth s(4 * bar, 7);
    const int roots[4] = {-12, -16, -9, -14};  // A3, F3, C4, G3 relative to A4
    // Semitones above the root: {0, 3, 7} is a minor triad, {0, 4, 7} a major one.
    const int chords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
    for (int b = 0; b < 4; ++b) {
        double t = b * bar;
        for (int q = 0; q < 4; ++q) {
            // The bass plays an octave below the root, 110 Hz in the first bar, and fills 90% of
            // the beat so that repeated notes stay separate.
            s.Tone(t + q * beat, beat * 0.9, Note(roots[b] - 12), Note(roots[b] - 12), Wave::Triangle, 0.5,
                   0.01, 0.4);
            if (q % 2 == 0) s.Kick(t + q * beat, 0.6);
            s.Noise(t + q * beat + beat / 2, 0.05, 0.12, 9000, 0.001, 0.015, true);
        }
        for (int e = 0; e < 8; ++e) {
            // Cycles through the triad and lifts the last two eighths by an octave: the first bar
            // steps 0, 3, 7, 0, 3, 7, 12, 15.
            int step = chords[b][e % 3] + (e >= 6 ? 12 : 0);
            double f = Note(roots[b] + step);
            s.Tone(t + e * beat / 2, beat / 2 * 0.95, f, f, Wave::Square, 0.12, 0.005, 0.12);
        }
        // A sustained pad under the whole bar: the slow 0.2 s attack lets it swell in, and with no
        // decay it holds until the short ramp at the note's end.
        s.Chord(t, bar,
                {Note(roots[b] + chords[b][0]), Note(roots[b] + chords[b][1]), Note(roots[b] + chords[b][2])},
                Wave::Sine, 0.25, 0.2, 0);
    }
    // Peaks at 0.7, below the 0.8 default the other clips use.
    return s.Finish(0.7);
}

// The name serves as both the listing entry and the file stem. Synthesis runs only when make is
// called, so listing the names renders nothing.
struct Recipe {
    const char* name;
    std::function<std::vector<float>()> make;
};

// The table that drives both modes of main, in listing and writing order. Names must be unique, or
// a later clip replaces the earlier file. Every recipe builds its own Synth, so changing one
// leaves the others' samples untouched; a seed is passed where the recipe uses noise.
std::vector<Recipe> Recipes() {
    using W = Wave;
    return {
        {"bgm_default", BackgroundMusic},
        {"open_window",
         [] {
             Synth s(0.22, 2);
             s.Tone(0, 0.2, 300, 900, W::Sine, 0.6, 0.01, 0.12);
             s.Noise(0, 0.18, 0.15, 3000, 0.05, 0.06);
             return s.Finish();
         }},
        {"close_window_or_messagebox",
         [] {
             Synth s(0.22, 3);
             s.Tone(0, 0.2, 900, 280, W::Sine, 0.6, 0.005, 0.1);
             s.Noise(0, 0.15, 0.12, 2000, 0.01, 0.05);
             return s.Finish();
         }},
        {"open_messagebox_info",
         [] {
             Synth s(0.45);
             s.Tone(0, 0.2, 880, 880, W::Triangle, 0.5, 0.005, 0.12);
             // A fifth above the first note (1320 / 880 = 1.5), entering while that one still
             // rings.
             s.Tone(0.12, 0.3, 1320, 1320, W::Triangle, 0.5, 0.005, 0.15);
             return s.Finish();
         }},
        {"open_messagebox_error",
         [] {
             Synth s(0.5);
             s.Tone(0, 0.2, 440, 440, W::Square, 0.4, 0.005, 0.15);
             s.Tone(0.18, 0.3, 370, 370, W::Square, 0.4, 0.005, 0.2);
             return s.Finish();
         }},
        {"skin_unlock",
         [] {
             Synth s(0.9, 4);
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             for (int i = 0; i < 4; ++i)
                 s.Tone(i * 0.09, 0.5, notes[i], notes[i], W::Triangle, 0.4, 0.005, 0.25);
             s.Noise(0.3, 0.5, 0.1, 12000, 0.01, 0.2, true);
             return s.Finish();
         }},
        {"skin_equip",
         [] {
             Synth s(0.5, 5);
             s.Tone(0, 0.45, 1500, 1480, W::Sine, 0.5, 0.002, 0.15);
             s.Tone(0, 0.45, 2250, 2230, W::Sine, 0.3, 0.002, 0.1);
             s.Noise(0, 0.05, 0.2, 8000, 0.001, 0.02, true);
             return s.Finish();
         }},
        {"button_click",
         [] {
             Synth s(0.05, 6);
             s.Tone(0, 0.03, 1200, 1000, W::Square, 0.5, 0.001, 0.01);
             s.Noise(0, 0.01, 0.3, 6000, 0.0005, 0.004);
             return s.Finish();
         }},
        {"button_click_release",
         [] {
             Synth s(0.05);
             s.Tone(0, 0.035, 800, 700, W::Sine, 0.6, 0.001, 0.012);
             return s.Finish();
         }},
        {"button_click_error",
         [] {
             Synth s(0.3);
             // With no decay, each buzz stays level for 90 ms, and the second starts after a 40 ms
             // gap.
             s.Tone(0, 0.09, 180, 170, W::Square, 0.5, 0.002, 0);
             s.Tone(0.13, 0.09, 160, 150, W::Square, 0.5, 0.002, 0);
             return s.Finish();
         }},
        {"toggle",
         [] {
             Synth s(0.12);
             s.Tone(0, 0.04, 700, 700, W::Sine, 0.5, 0.001, 0.02);
             s.Tone(0.05, 0.05, 1050, 1050, W::Sine, 0.5, 0.001, 0.02);
             return s.Finish();
         }},
        {"currency_added_tick",
         [] {
             Synth s(0.04);
             s.Tone(0, 0.035, 2000, 2100, W::Sine, 0.6, 0.001, 0.01);
             return s.Finish();
         }},
        {"skin_unlock_random_tick",
         [] {
             Synth s(0.06, 8);
             s.Tone(0, 0.05, 1400, 1400, W::Triangle, 0.6, 0.001, 0.015);
             s.Noise(0, 0.008, 0.3, 5000, 0.0005, 0.003);
             return s.Finish();
         }},
        {"slice_object_0",
         [] {
             Synth s(0.3, 9);
             s.Noise(0, 0.28, 0.7, 4000, 0.02, 0.08, true);
             s.Tone(0, 0.25, 2600, 700, W::Sine, 0.25, 0.01, 0.08);
             return s.Finish();
         }},
        {"enemy_spawn",
         [] {
             Synth s(0.45, 10);
             s.Tone(0, 0.4, 100, 420, W::Saw, 0.45, 0.02, 0.25);
             s.Noise(0, 0.35, 0.2, 800, 0.05, 0.15);
             return s.Finish();
         }},
        {"enemy_death",
         [] {
             Synth s(0.6, 11);
             s.Tone(0, 0.55, 420, 60, W::Saw, 0.5, 0.003, 0.25);
             s.Noise(0, 0.3, 0.4, 1500, 0.001, 0.1);
             return s.Finish();
         }},
        {"enemy_shoot",
         [] {
             Synth s(0.18, 12);
             s.Tone(0, 0.16, 1300, 200, W::Square, 0.5, 0.001, 0.06);
             s.Noise(0, 0.04, 0.2, 3000, 0.001, 0.015);
             return s.Finish();
         }},
        {"projectile_hit_success",
         [] {
             Synth s(0.2, 13);
             s.Noise(0, 0.15, 0.7, 600, 0.001, 0.04);
             s.Tone(0, 0.15, 160, 90, W::Sine, 0.6, 0.001, 0.05);
             return s.Finish();
         }},
        {"projectile_reflect",
         [] {
             Synth s(0.35, 14);
             s.Tone(0, 0.32, 2000, 2000, W::Sine, 0.5, 0.001, 0.1);
             // 3100 / 2000 is 1.55, not a simple ratio, so the two partials don't fuse into one
             // note and ring like metal.
             s.Tone(0, 0.32, 3100, 3050, W::Sine, 0.35, 0.001, 0.07);
             s.Noise(0, 0.02, 0.3, 9000, 0.0005, 0.006, true);
             return s.Finish();
         }},
        {"hit_protector",
         [] {
             Synth s(0.2, 15);
             s.Tone(0, 0.15, 320, 280, W::Square, 0.4, 0.001, 0.05);
             s.Tone(0, 0.15, 870, 860, W::Sine, 0.3, 0.001, 0.04);
             s.Noise(0, 0.08, 0.4, 2500, 0.001, 0.02);
             return s.Finish();
         }},
        {"player_get_hit",
         [] {
             Synth s(0.35, 16);
             s.Tone(0, 0.3, 220, 110, W::Saw, 0.5, 0.002, 0.12);
             s.Noise(0, 0.2, 0.35, 1200, 0.001, 0.06);
             return s.Finish();
         }},
        {"player_death",
         [] {
             Synth s(1.1, 17);
             // Falls three octaves, 440 to 55 Hz, with a 7 Hz wobble of 3%.
             s.Tone(0, 1.05, 440, 55, W::Saw, 0.5, 0.01, 0.6, 7, 0.03);
             s.Noise(0, 0.4, 0.2, 700, 0.01, 0.2);
             return s.Finish();
         }},
        {"player_revive",
         [] {
             Synth s(0.8);
             const double notes[] = {261.63, 329.63, 392.0, 523.25, 659.25};
             for (int i = 0; i < 5; ++i) s.Tone(i * 0.08, 0.4, notes[i], notes[i], W::Sine, 0.45, 0.005, 0.2);
             return s.Finish();
         }},
        {"won",
         [] {
             Synth s(1.4);
             const double c = 523.25, e = 659.25, g = 783.99;
             s.Tone(0, 0.15, c, c, W::Square, 0.3, 0.005, 0.1);
             s.Tone(0.15, 0.15, e, e, W::Square, 0.3, 0.005, 0.1);
             s.Tone(0.3, 0.15, g, g, W::Square, 0.3, 0.005, 0.1);
             // Starts as the third note ends and adds the octave of the first.
             s.Chord(0.45, 0.9, {c, e, g, 2 * c}, W::Triangle, 0.8, 0.01, 0.45);
             return s.Finish();
         }},
        {"lost",
         [] {
             Synth s(1.5);
             const double notes[] = {392.0, 369.99, 349.23, 329.63};
             // The first three notes last 0.32 s at 0.3 s spacing, so they overlap slightly. The
             // last is longer, decays more slowly, has a vibrato and ends with the buffer at 1.5
             // s.
             for (int i = 0; i < 4; ++i)
                 s.Tone(i * 0.3, i == 3 ? 0.6 : 0.32, notes[i], notes[i], W::Triangle, 0.5, 0.01,
                        i == 3 ? 0.4 : 0.2, i == 3 ? 5 : 0, i == 3 ? 0.01 : 0);
             return s.Finish();
         }},
        {"drop_collect",
         [] {
             Synth s(0.25);
             s.Tone(0, 0.08, 987.77, 987.77, W::Sine, 0.5, 0.002, 0.05);
             s.Tone(0.07, 0.16, 1318.5, 1318.5, W::Sine, 0.5, 0.002, 0.07);
             return s.Finish();
         }},
        {"open_chest",
         [] {
             Synth s(1.0, 18);
             // A deep 13 Hz vibrato without decay makes a rattle that lasts until the notes enter
             // at 0.4 s.
             s.Tone(0, 0.4, 80, 140, W::Saw, 0.35, 0.02, 0, 13, 0.08);
             const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
             // The last note would run to 1.01 s; Tone stops at the buffer's end, and the fade in
             // Finish closes it.
             for (int i = 0; i < 4; ++i)
                 s.Tone(0.4 + i * 0.07, 0.4, notes[i], notes[i], W::Triangle, 0.3, 0.003, 0.15);
             s.Noise(0.4, 0.5, 0.08, 12000, 0.01, 0.2, true);
             return s.Finish();
         }},
        {"scroll_sword_selection",
         [] {
             Synth s(0.06, 19);
             s.Tone(0, 0.045, 600, 560, W::Sine, 0.5, 0.001, 0.015);
             s.Noise(0, 0.012, 0.25, 3000, 0.0005, 0.004);
             return s.Finish();
         }},
        {"weapon_selection_tick",
         [] {
             Synth s(0.05);
             s.Tone(0, 0.035, 1000, 1000, W::Triangle, 0.6, 0.001, 0.012);
             return s.Finish();
         }},
        {"weapon_selection_end",
         [] {
             Synth s(0.6);
             // The frequencies stand in the ratio 2:3:4, a root with its fifth and octave.
             s.Chord(0, 0.55, {660, 990, 1320}, W::Sine, 0.8, 0.003, 0.2);
             return s.Finish();
         }},
    };
}

// Writes a 44-byte header and then the samples, replacing an existing file at that path.
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Copies the value's bytes in host order. WAV fields are little-endian, so this needs a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size excludes its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second: one channel of 2-byte samples. The next two fields, bytes per frame and
    // bits per sample, must change with it.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : samples) {
        // Clamping comes before scaling, so that a sample beyond full scale can't overflow 16
        // bits. A peak of 0.8 becomes 26214.
        auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        out.write(reinterpret_cast<const char*>(&v), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Recipe& r : Recipes()) std::printf("%s\n", r.name);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder> | --list\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // Succeeds when the folder already exists, and reports failure through ec instead of throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // Stops at the first failure; clips already renamed into place remain.
    for (const Recipe& r : Recipes()) {
        std::filesystem::path file = dir / (std::string(r.name) + ".wav");
        std::filesystem::path tmp = file;
        // Appends to the file name, as in toggle.wav.tmp. Staying in the same folder keeps the
        // rename within one file system.
        tmp += ".tmp";
        // Write beside and rename, so a failed run never leaves a truncated clip behind.
        if (!WriteWav(tmp, r.make()) || (std::filesystem::rename(tmp, file, ec), ec)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
