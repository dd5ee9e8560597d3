/*
 * Builds tunes as note lists, where each note has a pitch in semitones from C (pitch 0) and a
 * length in beats. Four tunes are fixed arrangements, and the rest are generated from a seed as
 * four-phrase pentatonic melodies over chord progressions. MakeTune chooses by name, and TuneNames
 * lists the accepted names. Synthesize renders one note of an instrument into 16-bit samples by
 * summing exponentially decaying sine partials, shaped by short attack and release ramps.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Random.h"

namespace demotitles {
namespace {

// Pitches in C: C = 0, D = 2, E = 4, F = 5, G = 7, A = 9.
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, C5 = 12, G3 = -5;
// Bass pitches sit an octave below the melody names: BassC = -12 is the C an octave under pitch 0.
constexpr int BassC = -12, BassF = -7, BassG = -5, BassA = -3;

void Add(std::vector<Note>& to, std::initializer_list<Note> notes) {
    for (const Note& n : notes)
        to.push_back(n);
}

// Form a b b a: the melody runs 16+8+8+16 = 48 beats and the bass 24 two-beat notes = 48, so both
// parts end together.
Tune Twinkle() {
    Tune t;
    const std::initializer_list<Note> a = {{C, 1}, {C, 1}, {G, 1}, {G, 1}, {A, 1}, {A, 1}, {G, 2},
                                           {F, 1}, {F, 1}, {E, 1}, {E, 1}, {D, 1}, {D, 1}, {C, 2}};
    const std::initializer_list<Note> b = {{G, 1}, {G, 1}, {F, 1}, {F, 1}, {E, 1}, {E, 1}, {D, 2}};
    Add(t.melody, a);
    Add(t.melody, b);
    Add(t.melody, b);
    Add(t.melody, a);
    const std::initializer_list<Note> bassA = {{BassC, 2}, {BassC, 2}, {BassF, 2}, {BassC, 2},
                                               {BassF, 2}, {BassC, 2}, {BassG, 2}, {BassC, 2}};
    const std::initializer_list<Note> bassB = {{BassC, 2}, {BassF, 2}, {BassC, 2}, {BassG, 2}};
    Add(t.bass, bassA);
    Add(t.bass, bassB);
    Add(t.bass, bassB);
    Add(t.bass, bassA);
    t.beatsPerMinute = 112;
    return t;
}

// Four sections each played twice: 32 melody beats against 16 two-beat bass notes.
Tune Frere() {
    Tune t;
    for (int i = 0; i < 2; ++i)
        Add(t.melody, {{C, 1}, {D, 1}, {E, 1}, {C, 1}});
    for (int i = 0; i < 2; ++i)
        Add(t.melody, {{E, 1}, {F, 1}, {G, 2}});
    for (int i = 0; i < 2; ++i)
        Add(t.melody, {{G, 0.5}, {A, 0.5}, {G, 0.5}, {F, 0.5}, {E, 1}, {C, 1}});
    for (int i = 0; i < 2; ++i)
        Add(t.melody, {{C, 1}, {G3, 1}, {C, 2}});
    for (int i = 0; i < 8; ++i)
        Add(t.bass, {{BassC, 2}, {BassG, 2}});
    t.beatsPerMinute = 120;
    return t;
}

Tune Row() {
    // In eighths of a 6/8 bar.
    Tune t;
    // 24 eighths here, 12 and 12 below: 48 in all, matching the eight six-eighth bass notes; the
    // tempo of 220 counts eighths.
    Add(t.melody, {{C, 3}, {C, 3}, {C, 2}, {D, 1}, {E, 3}, {E, 2}, {D, 1}, {E, 2}, {F, 1}, {G, 6}});
    Add(t.melody, {{C5, 1},
                   {C5, 1},
                   {C5, 1},
                   {G, 1},
                   {G, 1},
                   {G, 1},
                   {E, 1},
                   {E, 1},
                   {E, 1},
                   {C, 1},
                   {C, 1},
                   {C, 1}});
    Add(t.melody, {{G, 2}, {F, 1}, {E, 2}, {D, 1}, {C, 6}});
    Add(t.bass, {{BassC, 6},
                 {BassC, 6},
                 {BassC, 6},
                 {BassC, 6},
                 {BassC, 6},
                 {BassC, 6},
                 {BassG, 6},
                 {BassC, 6}});
    t.beatsPerMinute = 220;
    return t;
}

Tune MacDonald() {
    Tune t;
    // A - 12 is the A below pitch 0. Each melody line here is 8 beats, 64 in all, against four
    // 16-beat bass rounds.
    const std::initializer_list<Note> line = {{C, 1},      {C, 1},      {C, 1}, {G3, 1},
                                              {A - 12, 1}, {A - 12, 1}, {G3, 2}};
    Add(t.melody, line);
    Add(t.melody, {{E, 1}, {E, 1}, {D, 1}, {D, 1}, {C, 3}, {G3, 1}});
    Add(t.melody, line);
    Add(t.melody, {{E, 1}, {E, 1}, {D, 1}, {D, 1}, {C, 4}});
    Add(t.melody, {{G3, 0.5}, {G3, 0.5}, {C, 1}, {C, 2}, {G3, 0.5}, {G3, 0.5}, {C, 1}, {C, 2}});
    Add(t.melody, {{C, 0.5},
                   {C, 0.5},
                   {C, 1},
                   {C, 0.5},
                   {C, 0.5},
                   {C, 1},
                   {C, 0.5},
                   {C, 0.5},
                   {C, 0.5},
                   {C, 0.5},
                   {C, 1},
                   {C, 1}});
    Add(t.melody, line);
    Add(t.melody, {{E, 1}, {E, 1}, {D, 1}, {D, 1}, {C, 4}});
    for (int i = 0; i < 4; ++i)
        Add(t.bass, {{BassC, 4}, {BassF, 2}, {BassC, 2}, {BassC, 2}, {BassG, 2}, {BassC, 4}});
    t.beatsPerMinute = 132;
    return t;
}

// Chords as roots (bass) and the pentatonic tones that sound well over them.
struct Chord {
    int root;
    // The candidate melody pitches over this chord; 14 and 16 are D and E an octave above C.
    std::vector<int> tones;
};

const Chord kChordC{BassC, {C, E, G, C5, 16}};
const Chord kChordF{BassF, {A - 12, C, A, C5}};
const Chord kChordG{BassG, {G3, D, G, 14}};
const Chord kChordAm{BassA, {A - 12, C, E, A, C5, 16}};

// Ten steps, indices 0 to 9.
constexpr int kScale[] = {-5, -3, 0, 2, 4, 7, 9, 12, 14, 16};  // pentatonic G3 .. E5
constexpr int kScaleSize = static_cast<int>(std::size(kScale));

// Strict comparison keeps the lower index on ties: pitch 1 is as close to 0 as to 2 and gives
// index 2 (value 0).
int ScaleIndexNear(int pitch) {
    int best = 0;
    for (int i = 0; i < kScaleSize; ++i)
        if (std::abs(kScale[i] - pitch) < std::abs(kScale[best] - pitch))
            best = i;
    return best;
}

// Ties keep the earlier tone; example: over kChordF, from 7 the distances are 10, 7, 2 and 5, so 9
// is chosen.
int NearestTone(const Chord& chord, int from) {
    int best = chord.tones.front();
    for (int t : chord.tones)
        if (std::abs(t - from) < std::abs(best - from))
            best = t;
    return best;
}

enum class Ending { None, Open, Closed };

// A pentatonic tune in four phrases (A A' B A') over a chord a bar: A ends
// open on G, A' repeats A's first half and closes on C.
Tune Generated(std::uint32_t seed, bool waltz) {
    Random random(seed);
    // Every rhythm sums to beatsPerBar, and ending bars are beatsPerBar-1 beats plus a one-beat
    // rest, so each bar lines up with one bass chord.
    const int beatsPerBar = waltz ? 3 : 4;
    static const std::vector<std::vector<double>> kRhythms4 = {
        {1, 1, 1, 1}, {1, 1, 2},        {0.5, 0.5, 1, 1, 1},
        {2, 1, 1},    {1, 0.5, 0.5, 2}, {1.5, 0.5, 1, 1}};
    static const std::vector<std::vector<double>> kRhythms3 = {
        {1, 1, 1}, {2, 1}, {1, 0.5, 0.5, 1}, {1, 2}};
    const auto& rhythms = waltz ? kRhythms3 : kRhythms4;
    static const std::vector<std::vector<const Chord*>> kProgressions = {
        {&kChordC, &kChordF, &kChordG, &kChordC},
        {&kChordC, &kChordAm, &kChordF, &kChordG},
        {&kChordAm, &kChordF, &kChordC, &kChordG},
        {&kChordF, &kChordC, &kChordAm, &kChordG},
    };

    // Captured by reference, so each bar continues from the last note of the one before.
    int pitch = E;
    const auto bar = [&](const Chord& chord, Ending ending) {
        std::vector<Note> notes;
        if (ending != Ending::None) {
            // Every progression ends on C or G, both holding 7, so an open ending lands on G.
            notes.push_back({ending == Ending::Closed ? C : NearestTone(chord, G),
                             static_cast<double>(beatsPerBar - 1)});
            notes.push_back({kRest, 1});
            pitch = ending == Ending::Closed ? C : G;
            return notes;
        }
        const auto& rhythm = rhythms[random.Below(static_cast<int>(rhythms.size()))];
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            if (i == 0) {
                // The first note of a bar snaps to a chord tone near the previous pitch, offset by
                // random.Below(5) - 2.
                pitch = NearestTone(chord, pitch + random.Below(5) - 2);
            } else {
                // Later notes move one scale step, or two when random.Below(3) is 0, up or down by
                // a coin draw.
                const int step = random.Below(3) == 0 ? 2 : 1;
                int index = ScaleIndexNear(pitch) + (random.Below(2) ? step : -step);
                // Lean back toward the middle of the range.
                if (index > 7)
                    index -= 2;
                if (index < 2)
                    index += 2;
                pitch = kScale[std::clamp(index, 0, kScaleSize - 1)];
            }
            notes.push_back({pitch, rhythm[i]});
        }
        return notes;
    };

    // The home phrases use one of the first two progressions, which start on C. The away phrases
    // use one of the last two, which start on Am or F. All four end on G.
    const auto& home = kProgressions[random.Below(2)];
    const auto& away = kProgressions[2 + random.Below(2)];
    std::vector<std::vector<Note>> a, answer, b;
    for (int i = 0; i < 4; ++i)
        a.push_back(bar(*home[i], i == 3 ? Ending::Open : Ending::None));
    // The answer phrase reuses the first two bars of a and draws new bars for the last two,
    // closing on C.
    answer = {a[0], a[1]};
    for (int i = 2; i < 4; ++i)
        answer.push_back(bar(*home[i], i == 3 ? Ending::Closed : Ending::None));
    for (int i = 0; i < 4; ++i)
        b.push_back(bar(*away[i], i == 3 ? Ending::Open : Ending::None));

    Tune t;
    // In 4/4 the tempo is 108 plus random.Below(4) times 8; a draw of 2 gives 124.
    t.beatsPerMinute = waltz ? 96 : 108 + random.Below(4) * 8;
    // Phrase order a, answer, b, answer: 16 bars.
    for (const auto* phrase : {&a, &answer, &b, &answer})
        for (const auto& notes : *phrase)
            t.melody.insert(t.melody.end(), notes.begin(), notes.end());
    // The bass follows the same chord order; in 4/4 it plays the root and then root+7, two beats
    // each, and in waltz time the root for three beats.
    for (const auto* chords : {&home, &home, &away, &home})
        for (const Chord* chord : *chords) {
            if (waltz) {
                t.bass.push_back({chord->root, 3});
            } else {
                t.bass.push_back({chord->root, 2});
                t.bass.push_back({chord->root + 7, 2});
            }
        }
    return t;
}

double PitchHz(int pitch) {
    // Each pitch step is a semitone, the factor 2^(1/12): pitch 12 gives 523.25 Hz, and BassC
    // (-12) gives 130.81 Hz.
    return 261.6256 * std::pow(2.0, pitch / 12.0);
}

struct Partial {
    double ratio, level, decay;  // decay: seconds to fall to 1/e
};

}  // namespace

// Counts melody beats only; every tune here gives its bass the same total.
double Tune::Beats() const {
    double beats = 0;
    for (const auto& n : melody)
        beats += n.beats;
    return beats;
}

// "lullaby" and "gen" are both generated; they differ only in time signature.
const std::vector<std::string>& TuneNames() {
    static const std::vector<std::string> names = {"twinkle",   "frere",   "row",
                                                   "macdonald", "lullaby", "gen"};
    return names;
}

Tune MakeTune(const std::string& name, std::uint32_t seed) {
    if (name == "twinkle")
        return Twinkle();
    if (name == "frere")
        return Frere();
    if (name == "row")
        return Row();
    if (name == "macdonald")
        return MacDonald();
    // Any unlisted name, including "gen", falls through to a generated tune; only "lullaby" gets
    // the 3/4 form.
    return Generated(seed, name == "lullaby");
}

Samples Synthesize(Instrument instrument, int pitch, double volume) {
    std::vector<Partial> partials;
    // Note length in seconds; each instrument below overrides it except the music box.
    double length = 0.55;
    switch (instrument) {
    case Instrument::MusicBox:
        partials = {{1, 1, 0.34}, {2, 0.22, 0.2}, {3.01, 0.08, 0.12}, {5.4, 0.05, 0.05}};
        break;
    case Instrument::Marimba:
        partials = {{1, 1, 0.26}, {3.9, 0.18, 0.05}, {9.2, 0.05, 0.02}};
        length = 0.45;
        break;
    case Instrument::Xylophone:
        partials = {{1, 1, 0.18}, {3, 0.3, 0.09}, {6.3, 0.1, 0.04}};
        length = 0.4;
        break;
    case Instrument::Chime:
        partials = {{1, 1, 0.5}, {2.76, 0.35, 0.25}, {5.4, 0.15, 0.12}};
        length = 0.7;
        break;
    case Instrument::Bass:
        partials = {{1, 1, 0.4}, {2, 0.35, 0.2}, {3, 0.1, 0.1}};
        length = 0.6;
        break;
    }
    const double base = PitchHz(pitch);
    const int count = static_cast<int>(length * kSampleRate);
    // The linear fade-in lasts 3 ms and the fade-out 25 ms, in samples.
    const int attack = kSampleRate * 3 / 1000, release = kSampleRate * 25 / 1000;
    Samples out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (const auto& p : partials) {
            const double f = base * p.ratio;
            // Partials within 200 Hz of half the sample rate are dropped, so high notes lose
            // overtones instead of aliasing.
            if (f >= kSampleRate / 2.0 - 200)
                continue;
            v += p.level * std::exp(-t / p.decay) * std::sin(2 * std::numbers::pi * f * t);
        }
        double envelope = 1;
        if (i < attack)
            envelope = static_cast<double>(i) / attack;
        // The fade covers the last release samples: the final sample, i = count-1, is scaled by
        // 1/release.
        if (i > count - release)
            envelope = static_cast<double>(count - i) / release;
        // The mix is clamped to [-1, 1] after volume and envelope, then scaled to ±32767.
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            std::lround(std::clamp(v * envelope * volume, -1.0, 1.0) * 32767));
    }
    return out;
}

}  // namespace demotitles
