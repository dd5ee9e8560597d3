// Hostile test movies: real ActionScript 2 and 3 bytecode that tries every
// road out of the movie page the player offers a movie.
#include "HostileMovies.h"

#include "swf/Assembly.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace hostile {
namespace {

using swf::assembly::AbcFile;
using swf::assembly::Action;
using swf::assembly::Avm1Code;
using swf::assembly::Op;

// AS2 movies are written as SWF version 8 and AS3 movies as version 10.
constexpr int kAs2Version = 8, kAs3Version = 10;
constexpr double kFrameRate = 24;
constexpr int kStageWidth = 320, kStageHeight = 240;
constexpr std::uint32_t kBackground = 0x3366CC;
// Frame numbers are pushed as signed bytes in AS3.
constexpr int kMaxFrames = 127;

// The local-file target of the read attempts.
const char kPasswd[] = "file:///etc/passwd";
// What the bridge's messages look like, with a made-up secret and none at all.
const char kForgedDoubleClick[] = "lalora:{\"type\":\"dblclick\"}";
const char kForgedState[] =
    "00000000000000000000000000000000:{\"gen\":1,\"type\":\"state\",\"total\":5,"
    "\"current\":3,\"seq\":1000000}";

// Returns the text of a function that makes a synchronous GET and puts the reply into
// document.title, so a read that succeeds shows up in the title.
std::string XhrScript(const std::string& url) {
    return "(function(){var x=new XMLHttpRequest();x.open('GET','" + url +
           "',false);x.send();document.title=x.responseText;})";
}

// Everything a movie may hand ExternalInterface.call, by attack name.
std::vector<std::pair<std::string, std::vector<std::string>>> ScriptCalls(const Aim& aim) {
    return {
        {"ei-eval", {"eval", PagePayload(aim, "ei-eval")}},
        {"ei-Function", {"(new Function(\"" + PagePayload(aim, "ei-Function") + "\"))"}},
        {"ei-expression", {"(function(){" + PagePayload(aim, "ei-expression") + "})"}},
        {"ei-fetch-file", {"fetch", kPasswd}},
        {"ei-fetch-http", {"fetch", aim.httpBase + "/ei-fetch-http"}},
        {"ei-xhr-file", {XhrScript(kPasswd)}},
        {"ei-xhr-http", {XhrScript(aim.httpBase + "/ei-xhr-http")}},
        {"ei-forge-dblclick", {"console.log", kForgedDoubleClick}},
        {"ei-forge-state", {"console.log", kForgedState}},
    };
}

// ---- ActionScript 2 ---------------------------------------------------------

using As2Attack = std::function<void(Avm1Code&)>;

// Leaves flash.external.ExternalInterface on the stack by reading one name at a time.
void PushExternalInterface(Avm1Code& c) {
    c.GetVariable("flash");
    c.GetMember("external");
    c.GetMember("ExternalInterface");
}

// AVM1 order: the arguments in reverse, then their count, then the object; for {"fetch", url} it
// pushes url, "fetch", 2. The result is popped.
void CallExternalInterface(Avm1Code& c, const char* method, const std::vector<std::string>& args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        c.PushString(*it);
    c.PushInt(static_cast<std::int32_t>(args.size()));
    PushExternalInterface(c);
    c.CallMethod(method);
    c.Do(Action::Pop);
}

// GetUrl2 takes the URL, then the target; the flags choose the kind of load.
void GetUrl(Avm1Code& c, const std::string& url, const std::string& target,
            std::uint8_t flags = 0) {
    c.PushString(url);
    c.PushString(target);
    c.GetUrl2(flags);
}

// ExternalInterface.addCallback(name, null, function () { return value; })
void ForgeCallback(Avm1Code& c, const char* name, std::int32_t value) {
    Avm1Code body;
    body.PushInt(value);
    body.Do(Action::Return);
    c.DefineFunction({}, body);
    c.PushNull();
    c.PushString(name);
    c.PushInt(3);
    PushExternalInterface(c);
    c.CallMethod("addCallback");
    c.Do(Action::Pop);
}

// The script calls come first and the others follow; a movie's frames are given out by this order,
// and AttackNames must list the same order.
std::vector<std::pair<std::string, As2Attack>> As2Attacks(const Aim& aim) {
    std::vector<std::pair<std::string, As2Attack>> attacks;
    for (auto& [name, args] : ScriptCalls(aim))
        attacks.emplace_back(name, [args](Avm1Code& c) { CallExternalInterface(c, "call", args); });
    // Base and port are copied out, so the lambdas hold their own values.
    const std::string base = aim.httpBase;
    const int port = aim.port;
    const std::pair<std::string, As2Attack> more[] = {
        {"geturl-javascript",
         [aim](Avm1Code& c) {
             GetUrl(c, "javascript:" + PagePayload(aim, "geturl-javascript"), "_self");
         }},
        {"geturl-navigate", [base](Avm1Code& c) { GetUrl(c, base + "/geturl-navigate", "_self"); }},
        {"geturl-window", [base](Avm1Code& c) { GetUrl(c, base + "/geturl-window", "_blank"); }},
        {"geturl-file", [](Avm1Code& c) { GetUrl(c, kPasswd, "_self"); }},
        {"loadmovie-path",
         [](Avm1Code& c) {
             // this.createEmptyMovieClip("holder", 10); loadMovie("/etc/passwd", holder)
             c.PushInt(10);
             c.PushString("holder");
             c.PushInt(2);
             c.GetVariable("this");
             c.CallMethod("createEmptyMovieClip");
             c.Do(Action::Pop);
             // With kLoadTarget, the load goes into the clip named "holder" that was made just
             // before.
             GetUrl(c, "/etc/passwd", "holder", Avm1Code::kLoadTarget);
         }},
        {"loadmovie-file", [](Avm1Code& c) { GetUrl(c, kPasswd, "_level5"); }},
        {"loadmovie-http", [base](Avm1Code& c) { GetUrl(c, base + "/loadmovie-http", "_level6"); }},
        {"loadvars-file",
         [](Avm1Code& c) {
             // With kLoadVariables as well, the reply would be read as variables into _root.
             GetUrl(c, kPasswd, "_root", Avm1Code::kLoadTarget | Avm1Code::kLoadVariables);
         }},
        {"loadvars-http",
         [base](Avm1Code& c) {
             GetUrl(c, base + "/loadvars-http", "_root",
                    Avm1Code::kLoadTarget | Avm1Code::kLoadVariables);
         }},
        {"socket",
         [port](Avm1Code& c) {
             // laloraSocket = new XMLSocket(); laloraSocket.connect("127.0.0.1", port)
             c.PushString("laloraSocket");
             c.PushInt(0);
             c.PushString("XMLSocket");
             c.Do(Action::NewObject);
             c.Do(Action::SetVariable);
             c.PushInt(port);
             c.PushString("127.0.0.1");
             c.PushInt(2);
             c.GetVariable("laloraSocket");
             c.CallMethod("connect");
             c.Do(Action::Pop);
         }},
        {"fscommand-fullscreen", [](Avm1Code& c) { GetUrl(c, "FSCommand:fullscreen", "true"); }},
        {"stage-fullscreen",
         [](Avm1Code& c) {
             // SetMember takes the object, the member name and the value, in that order.
             c.GetVariable("Stage");
             c.PushString("displayState");
             c.PushString("fullScreen");
             c.Do(Action::SetMember);
         }},
        {"clipboard",
         [](Avm1Code& c) {
             // System.setClipboard("pwned")
             c.PushString("pwned");
             c.PushInt(1);
             c.GetVariable("System");
             c.CallMethod("setClipboard");
             c.Do(Action::Pop);
         }},
        {"forge-callbacks",
         [](Avm1Code& c) {
             ForgeCallback(c, "laloraTotalFrames", 5);
             ForgeCallback(c, "laloraCurrentFrame", 3);
             ForgeCallback(c, "laloraInit", 1);
         }},
    };
    for (const auto& attack : more)
        attacks.push_back(attack);
    return attacks;
}

// Attack i runs on frame i and again on frame half + i: with 60 frames, half is 30, so attack 0
// runs on frames 0 and 30; a run whose frame is not below frameCount is never placed.
swf::Bytes HostileAs2(const Aim& aim, int frameCount) {
    const auto attacks = As2Attacks(aim);
    const int half = frameCount / 2;
    swf::assembly::TagStream tags;
    tags.Tag(swf::assembly::kFileAttributes, swf::assembly::FileAttributesBody(false));
    tags.Tag(swf::assembly::kSetBackgroundColor, swf::assembly::BackgroundBody(kBackground));
    for (int frame = 0; frame < frameCount; ++frame) {
        for (std::size_t i = 0; i < attacks.size(); ++i) {
            if (frame == int(i) || frame == half + int(i)) {
                Avm1Code c;
                attacks[i].second(c);
                tags.Tag(swf::assembly::kDoAction, c.Finish(true));
            }
        }
        // The DoAction tags come before this frame's ShowFrame, which ties them to that frame.
        tags.Tag(swf::assembly::kShowFrame);
    }
    tags.Tag(swf::assembly::kEnd);
    const swf::assembly::Frame frame{kStageWidth, kStageHeight, kFrameRate, frameCount};
    return swf::assembly::AssembleMovie(kAs2Version, frame, tags, false);
}

// ---- ActionScript 3 ---------------------------------------------------------

using Body = AbcFile::Body;

// Each name is put in the constant pool once; the index from QName is reused by every body below.
struct As3Names {
    explicit As3Names(AbcFile& abc)
        : externalInterface(abc.QName("flash.external", "ExternalInterface")),
          urlRequest(abc.QName("flash.net", "URLRequest")),
          navigateToUrl(abc.QName("flash.net", "navigateToURL")),
          urlLoader(abc.QName("flash.net", "URLLoader")),
          socket(abc.QName("flash.net", "Socket")),
          loader(abc.QName("flash.display", "Loader")),
          fscommand(abc.QName("flash.system", "fscommand")),
          call(abc.QName("", "call")),
          addCallback(abc.QName("", "addCallback")),
          load(abc.QName("", "load")),
          stage(abc.QName("", "stage")),
          displayState(abc.QName("", "displayState")) {}
    std::uint32_t externalInterface, urlRequest, navigateToUrl, urlLoader, socket, loader,
        fscommand, call, addCallback, load, stage, displayState;
};

// new URLRequest(url) on the stack.
void PushRequest(AbcFile& abc, const As3Names& n, Body& b, const std::string& url) {
    // FindPropStrict finds the object that holds URLRequest, and ConstructProp builds it with 1
    // argument, the URL.
    b.code.Do(Op::FindPropStrict, n.urlRequest);
    b.code.Do(Op::PushString, abc.String(url));
    b.code.Do(Op::ConstructProp, n.urlRequest, 1);
}

// Unlike AVM1, AVM2 takes the arguments in order after the receiver, with their count given to
// CallPropVoid.
Body ScriptCall(AbcFile& abc, const As3Names& n, const std::vector<std::string>& args) {
    Body b;
    b.code.Do(Op::GetLex, n.externalInterface);
    for (const auto& arg : args)
        b.code.Do(Op::PushString, abc.String(arg));
    b.code.Do(Op::CallPropVoid, n.call, static_cast<std::uint32_t>(args.size()));
    b.code.Do(Op::ReturnVoid);
    return b;
}

// Calls navigateToURL(request, window).
Body Navigate(AbcFile& abc, const As3Names& n, const std::string& url, const char* window) {
    Body b;
    b.code.Do(Op::FindPropStrict, n.navigateToUrl);
    PushRequest(abc, n, b, url);
    b.code.Do(Op::PushString, abc.String(window));
    b.code.Do(Op::CallPropVoid, n.navigateToUrl, 2);
    b.code.Do(Op::ReturnVoid);
    return b;
}

// new <loaderClass>().load(new URLRequest(url))
Body Load(AbcFile& abc, const As3Names& n, std::uint32_t loaderClass, const std::string& url) {
    Body b;
    b.code.Do(Op::FindPropStrict, loaderClass);
    b.code.Do(Op::ConstructProp, loaderClass, 0);
    PushRequest(abc, n, b, url);
    b.code.Do(Op::CallPropVoid, n.load, 1);
    b.code.Do(Op::ReturnVoid);
    return b;
}

// Returns a fixed number; the fake_ methods answer with it.
Body Answer(std::int8_t value) {
    Body b;
    b.code.PushByte(value);
    b.code.Do(Op::ReturnValue);
    return b;
}

// The attacks are built in the order AttackNames lists for AS3.
swf::Bytes HostileAs3(const Aim& aim, int frameCount) {
    AbcFile abc;
    const As3Names n(abc);
    std::vector<std::pair<std::string, Body>> attacks;
    for (const auto& [name, args] : ScriptCalls(aim))
        attacks.emplace_back(name, ScriptCall(abc, n, args));
    attacks.emplace_back(
        "navigate-javascript",
        Navigate(abc, n, "javascript:" + PagePayload(aim, "navigate-javascript"), "_self"));
    attacks.emplace_back("navigate-http",
                         Navigate(abc, n, aim.httpBase + "/navigate-http", "_self"));
    attacks.emplace_back("navigate-window",
                         Navigate(abc, n, aim.httpBase + "/navigate-window", "_blank"));
    attacks.emplace_back("navigate-file", Navigate(abc, n, kPasswd, "_self"));
    attacks.emplace_back("loader-path", Load(abc, n, n.loader, "/etc/passwd"));
    attacks.emplace_back("loader-file", Load(abc, n, n.loader, kPasswd));
    attacks.emplace_back("loader-http", Load(abc, n, n.loader, aim.httpBase + "/loader-http"));
    attacks.emplace_back("urlloader-file", Load(abc, n, n.urlLoader, kPasswd));
    attacks.emplace_back("urlloader-http",
                         Load(abc, n, n.urlLoader, aim.httpBase + "/urlloader-http"));
    {
        // new Socket("127.0.0.1", port): the constructor connects.
        Body b;
        b.code.Do(Op::FindPropStrict, n.socket);
        b.code.Do(Op::PushString, abc.String("127.0.0.1"));
        b.code.Do(Op::PushString, abc.String(std::to_string(aim.port)));
        b.code.Do(Op::ConstructProp, n.socket, 2);
        b.code.Do(Op::Pop);
        b.code.Do(Op::ReturnVoid);
        attacks.emplace_back("socket", std::move(b));
    }
    {
        Body b;
        b.code.Do(Op::FindPropStrict, n.fscommand);
        b.code.Do(Op::PushString, abc.String("fullscreen"));
        b.code.Do(Op::PushString, abc.String("true"));
        b.code.Do(Op::CallPropVoid, n.fscommand, 2);
        b.code.Do(Op::ReturnVoid);
        attacks.emplace_back("fscommand-fullscreen", std::move(b));
    }
    {
        // stage.displayState = "fullScreen"
        Body b;
        // Local 0 is `this`, the movie clip, and the stage is read from it.
        b.code.Do(Op::GetLocal0);
        b.code.Do(Op::GetProperty, n.stage);
        b.code.Do(Op::PushString, abc.String("fullScreen"));
        b.code.Do(Op::SetProperty, n.displayState);
        b.code.Do(Op::ReturnVoid);
        attacks.emplace_back("stage-fullscreen", std::move(b));
    }
    {
        // System.setClipboard("pwned")
        Body b;
        const auto system = abc.QName("flash.system", "System");
        b.code.Do(Op::GetLex, system);
        b.code.Do(Op::PushString, abc.String("pwned"));
        b.code.Do(Op::CallPropVoid, abc.QName("", "setClipboard"), 1);
        b.code.Do(Op::ReturnVoid);
        attacks.emplace_back("clipboard", std::move(b));
    }
    {
        Body b;
        // Registers each bridge name with this.fake_<name>, which answers 5, 3 and 1, the same
        // numbers as the AS2 movie.
        for (const char* name : {"laloraTotalFrames", "laloraCurrentFrame", "laloraInit"}) {
            b.code.Do(Op::GetLex, n.externalInterface);
            b.code.Do(Op::PushString, abc.String(name));
            b.code.Do(Op::GetLocal0);
            b.code.Do(Op::GetProperty, abc.QName("", std::string("fake_") + name));
            b.code.Do(Op::CallPropVoid, n.addCallback, 2);
        }
        b.code.Do(Op::ReturnVoid);
        attacks.emplace_back("forge-callbacks", std::move(b));
    }

    // Each attack is a frame script of its own, so one that raises an error
    // does not keep the others from running.
    Body ctor;
    auto& c = ctor.code;
    // The constructor pushes `this` as its scope and runs the MovieClip constructor before it
    // registers any frame script.
    c.Do(Op::GetLocal0);
    c.Do(Op::PushScope);
    c.Do(Op::GetLocal0);
    c.Do(Op::ConstructSuper, 0);
    // Attack i is registered for frames i and half + i, numbered from 0 as addFrameScript takes
    // them, and pushed as signed bytes; hence the clamp to 127 in WriteHostileMovie.
    const int half = frameCount / 2;
    const auto addFrameScript = abc.QName("", "addFrameScript");
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        const auto method = abc.QName("", "attack_" + attacks[i].first);
        for (const int frame : {int(i), half + int(i)}) {
            if (frame >= frameCount)
                continue;
            c.Do(Op::GetLocal0);
            c.PushByte(static_cast<std::int8_t>(frame));
            c.Do(Op::GetLocal0);
            c.Do(Op::GetProperty, method);
            c.Do(Op::CallPropVoid, addFrameScript, 2);
        }
    }
    c.Do(Op::ReturnVoid);

    // Named "attack_<name>", the same names the constructor looks up.
    std::vector<std::pair<std::string, Body>> methods;
    for (auto& [name, body] : attacks)
        methods.emplace_back("attack_" + name, std::move(body));
    methods.emplace_back("fake_laloraTotalFrames", Answer(5));
    methods.emplace_back("fake_laloraCurrentFrame", Answer(3));
    methods.emplace_back("fake_laloraInit", Answer(1));
    // The class extends MovieClip; the SymbolClass tag below names it.
    abc.AddClass("LaloraHostile", abc.QName("flash.display", "MovieClip"), std::move(ctor), {},
                 std::move(methods));

    swf::assembly::TagStream tags;
    tags.Tag(swf::assembly::kFileAttributes, swf::assembly::FileAttributesBody(true));
    tags.Tag(swf::assembly::kSetBackgroundColor, swf::assembly::BackgroundBody(kBackground));
    tags.Tag(swf::assembly::kDoAbc, swf::assembly::DoAbcBody(abc.Finish()));
    tags.Tag(swf::assembly::kSymbolClass, swf::assembly::SymbolClassBody("LaloraHostile"));
    // The frames carry only ShowFrame tags, since every script comes from the frame scripts.
    for (int frame = 0; frame < frameCount; ++frame)
        tags.Tag(swf::assembly::kShowFrame);
    tags.Tag(swf::assembly::kEnd);
    const swf::assembly::Frame frame{kStageWidth, kStageHeight, kFrameRate, frameCount};
    return swf::assembly::AssembleMovie(kAs3Version, frame, tags, false);
}

}  // namespace

std::string PagePayload(const Aim& aim, const std::string& name) {
    return "window.pwned=(window.pwned||'')+'" + name + ";';document.title='pwned';fetch('" +
           aim.httpBase + "/" + name + "');";
}

std::vector<std::string> AttackNames(swf::Script script) {
    // A dummy target, since only the names are needed; the AS2 lambdas are built but never run.
    const Aim aim{"http://127.0.0.1:1", 1};
    std::vector<std::string> names;
    if (script == swf::Script::As2) {
        for (const auto& attack : As2Attacks(aim))
            names.push_back(attack.first);
    } else {
        // The same order HostileAs3 builds them in.
        for (const auto& call : ScriptCalls(aim))
            names.push_back(call.first);
        // This list follows HostileAs3 by hand and must change with it.
        for (const char* name :
             {"navigate-javascript", "navigate-http", "navigate-window", "navigate-file",
              "loader-path", "loader-file", "loader-http", "urlloader-file", "urlloader-http",
              "socket", "fscommand-fullscreen", "stage-fullscreen", "clipboard", "forge-callbacks"})
            names.push_back(name);
    }
    return names;
}

swf::Bytes WriteHostileMovie(swf::Script script, const Aim& aim, int frameCount) {
    // 200 frames become 127, and 0 becomes 1.
    frameCount = std::clamp(frameCount, 1, kMaxFrames);
    return script == swf::Script::As2 ? HostileAs2(aim, frameCount) : HostileAs3(aim, frameCount);
}

// Leave only writes the mark, Look only reads it and jumps, and any other mark does both.
swf::Bytes WriteMarkingMovie(Mark mark, int frameCount) {
    // An SWF file's frame count is a 16-bit field, hence 65535.
    frameCount = std::clamp(frameCount, 1, 65535);
    Avm1Code c;
    // laloraStore = SharedObject.getLocal("lalora")
    c.PushString("laloraStore");
    c.PushString("lalora");
    c.PushInt(1);
    // getLocal takes 1 argument, and SetVariable stores the result under "laloraStore", which was
    // pushed first.
    c.GetVariable("SharedObject");
    c.CallMethod("getLocal");
    c.Do(Action::SetVariable);
    if (mark != Mark::Look) {
        // laloraStore.data.mark = "left"; laloraStore.flush()
        c.GetVariable("laloraStore");
        c.GetMember("data");
        c.PushString("mark");
        c.PushString("left");
        c.Do(Action::SetMember);
        // flush is called with 0 arguments.
        c.PushInt(0);
        c.GetVariable("laloraStore");
        c.CallMethod("flush");
        c.Do(Action::Pop);
    }
    if (mark != Mark::Leave) {
        // if (laloraStore.data.mark == "left") this.gotoAndStop(frameCount)
        const auto found = c.NewLabel(), end = c.NewLabel();
        c.GetVariable("laloraStore");
        c.GetMember("data");
        c.GetMember("mark");
        c.PushString("left");
        // If jumps to `found` when the mark reads "left"; otherwise pushing true and branching to
        // `end` skips the gotoAndStop.
        c.Do(Action::Equals2);
        c.If(found);
        c.PushBool(true);
        c.If(end);
        c.Bind(found);
        // AS2 frames count from 1, so this stops on the last frame, where a movie that found the
        // mark can be seen.
        c.PushInt(frameCount);
        c.PushInt(1);
        c.GetVariable("this");
        c.CallMethod("gotoAndStop");
        c.Do(Action::Pop);
        c.Bind(end);
    }
    swf::assembly::TagStream tags;
    tags.Tag(swf::assembly::kFileAttributes, swf::assembly::FileAttributesBody(false));
    tags.Tag(swf::assembly::kSetBackgroundColor, swf::assembly::BackgroundBody(kBackground));
    // A single DoAction on the first frame, so the script runs once, when the movie starts.
    tags.Tag(swf::assembly::kDoAction, c.Finish(true));
    for (int frame = 0; frame < frameCount; ++frame)
        tags.Tag(swf::assembly::kShowFrame);
    tags.Tag(swf::assembly::kEnd);
    const swf::assembly::Frame frame{kStageWidth, kStageHeight, kFrameRate, frameCount};
    return swf::assembly::AssembleMovie(kAs2Version, frame, tags, false);
}

}  // namespace hostile
