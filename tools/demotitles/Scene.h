#pragma once
// A demo title's scene as the demo's title list describes it, and the movie
// made from it. The list is UTF-8 text, one record a line, '#' comments:
//   title:       name | backdrop | tune | actor, actor, ...
//   placeholder: caption | backdrop | tune | actor, ...
//   missing:     name
// An actor is "prop[*count] motion [#RRGGBB]": `count` copies of a prop (see
// PropNames) moving one way (see MotionNames); without a colour, props that
// come in colours get a cheerful mix. A "missing" title gets no movie, so the
// download server answers it with its short "not found" and the program shows
// the placeholder in its place.
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SwfArt.h"

namespace demotitles {

struct ActorPlan {
    std::string prop;
    int count = 1;
    std::string motion;
    std::optional<std::uint32_t> colour;
};

struct ScenePlan {
    std::string backdrop = "meadow";
    std::string tune = "gen";
    std::vector<ActorPlan> actors;
};

struct TitleList {
    std::map<std::string, ScenePlan> titles;  // by UTF-8 name
    std::vector<std::string> missing;         // UTF-8 names
    std::string placeholderCaption;           // UTF-8
    ScenePlan placeholder;
};

class TitleListError : public std::runtime_error {
public:
    TitleListError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

const std::vector<std::string>& MotionNames();

// Throws TitleListError naming the first bad line.
TitleList ParseTitleList(const std::string& utf8Text);

enum class Voice { Songs = 1, Stories = 2, Knowledge = 3, Games = 4 };

// A scene for a title the list does not describe, made up from its name.
ScenePlan DefaultScene(std::uint32_t seed);

// The movie: 550 x 400 at 20 frames a second, as long as its tune, with the
// caption on a banner at the top. `seed` varies positions and colours; the
// voice picks the instrument. Needs a running QGuiApplication (for the font).
swf::Bytes MakeTitleMovie(const ScenePlan& scene, const QString& caption, std::uint32_t seed,
                          Voice voice);

}  // namespace demotitles
