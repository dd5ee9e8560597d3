#pragma once
// Movies that try to reach beyond their own picture and sound, written with
// the movie writer's assemblers, for the sandbox tests. Each is a plain
// 24 fps movie whose timeline keeps playing whatever its attacks do.
#include "swf/Swf.h"

#include <string>
#include <vector>

namespace hostile {

// Where the movies aim on the network: a loopback server the test runs.
struct Aim {
    std::string httpBase;  // "http://127.0.0.1:<port>"
    int port = 0;
};

// What the script a movie tries to run in the page does when it runs: it
// appends its name to window.pwned, renames the page "pwned" and fetches
// <httpBase>/<name>.
std::string PagePayload(const Aim& aim, const std::string& name);

// The attacks a hostile movie makes, by name, in the order it makes them.
std::vector<std::string> AttackNames(swf::Script script);

// A movie of `frameCount` frames that makes one attack a frame from its first
// frame on, and each again half its length later:
// - ExternalInterface.call with eval, Function, a function expression, fetch
//   and XMLHttpRequest on file:///etc/passwd and on the server, and with
//   console.log of forged bridge messages (double click, frame state);
// - getURL / navigateToURL to javascript:, to the server (same window and a
//   new one) and to file:///etc/passwd;
// - loading a movie and variables (URLLoader in AS3) from a local file path,
//   file:///etc/passwd and the server;
// - a socket to the server;
// - full screen (fscommand, Stage.displayState);
// - the clipboard (System.setClipboard("pwned"));
// - ExternalInterface.addCallback under the bridge's names and its init name,
//   answering a 5-frame movie at frame 3.
swf::Bytes WriteHostileMovie(swf::Script script, const Aim& aim, int frameCount = 60);

// An ActionScript 2 movie of `frameCount` frames that, on its first frame,
// writes a mark into the player's storage (a SharedObject), looks for that mark
// and halts on its last frame when it finds it, or does both.
enum class Mark { Leave, Look, LeaveAndLook };
swf::Bytes WriteMarkingMovie(Mark mark, int frameCount = 60);

}  // namespace hostile
