#pragma once
// Simple tunes for the demo titles and the instruments that play them. A tune
// is a melody over a bass line, both in beats; a note is a short sample that
// rings out on its own, started on the frame its beat falls on.
#include <cstdint>
#include <string>
#include <vector>

#include "SwfArt.h"

namespace demotitles {

struct Note {
    int pitch;     // semitones from middle C; kRest for silence
    double beats;  // length until the next note starts
};
inline constexpr int kRest = -100;

struct Tune {
    std::vector<Note> melody;
    std::vector<Note> bass;  // same total length as the melody
    double beatsPerMinute = 120;

    double Beats() const;
};

// Traditional tunes by name ("twinkle", "frere", "row", "macdonald",
// "lullaby"), or, for "gen" and anything else, a pentatonic tune of four
// phrases made up from `seed`, the same for the same seed.
Tune MakeTune(const std::string& name, std::uint32_t seed);
const std::vector<std::string>& TuneNames();

enum class Instrument { MusicBox, Marimba, Xylophone, Chime, Bass };

// One note, ringing out over its own decay (about half a second).
Samples Synthesize(Instrument instrument, int pitch, double volume);

}  // namespace demotitles
