"use strict";
// The page side of the program's movie control: one Ruffle player that plays
// a bridge movie, and a small command set for the host. Each control hands the
// page its secret with its first load; everything the page tells the host
// (readiness, frame state, failures) goes out as a console message
// "<secret>:<json>", and the host believes nothing else. Each message names
// the movie generation it belongs to, so news of a replaced movie is dropped.
// Every movie gets a new player; when a control goes, release() ends its
// player and forgets its secret, and the next control's load brings its own.
// A movie named in the page's address starts before the secret arrives; what
// the page says meanwhile waits for it.
//
// The bridge's frame callbacks get names made up here for each movie and
// handed to the bridge before it loads the title, so a title can neither
// learn nor replace them. A movie cannot have script run in this page: the
// page's policy forbids eval, which is all ExternalInterface.call has.
(() => {
  const kStatePollMs = 50;
  // Until the title has told its frame count the host waits for it (the
  // player shows the title then): asked at this pace meanwhile, for as long
  // as a title may take to tell it before the host counts from its header.
  const kCountPollMs = 5;
  const kCountPollForMs = 3000;
  const kInitPollMs = 5;
  const kInitTimeoutMs = 30000;
  const kInitCallback = "laloraInit";
  const kConfig = {
    // The bridge's callbacks need it; calls from a movie into the page fail
    // under the page's policy.
    allowScriptAccess: true,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    contextMenu: "off",
    menu: false,
    letterbox: "on",
    scale: "showAll",
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    allowFullscreen: false,
    openUrlMode: "deny",
    logLevel: "error",
  };

  // Ruffle tries its GPU renderers in turn before its plain canvas one, each
  // a round trip to the GPU process that fails the same way every time where
  // WebGL is not offered (a blocklisted or missing graphics driver): such a
  // page asks every player for the canvas at once.
  const kRendererHint = (() => {
    if (navigator.gpu)
      return {};
    const canvas = document.createElement("canvas");
    const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
    if (!gl)
      return { preferredRenderer: "canvas" };
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose)
      lose.loseContext();
    return {};
  })();

  // Taken before any player code runs.
  const log = console.log.bind(console);
  const stringify = JSON.stringify;

  function createPlayer() {
    const created = window.RufflePlayer.newest().createPlayer();
    document.body.appendChild(created);
    // Ruffle shows a big play button whenever it is paused; a pause here must
    // leave the current picture visible.
    const hideOverlays = document.createElement("style");
    hideOverlays.textContent = "#play-button { display: none !important; }";
    created.shadowRoot.appendChild(hideOverlays);
    return created;
  }

  function newCallbackPrefix() {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return "lalora" + Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("") + "_";
  }

  let player = createPlayer();
  let secret = null;
  // What the page says before it has the control's secret.
  const pending = [];
  const kMaxPending = 32;
  let movieUrl = "";
  let generation = 0;
  let prefix = "";
  let ready = false;
  // Paused: nothing moves, so nothing is asked of the movie until it plays.
  let suspended = false;
  let seq = 0;
  let reported = "";
  // The host's trace hears when the title's first frame has been painted.
  let paintTold = false;
  let counted = false;
  let readyAt = 0;

  function post(message) {
    const text = stringify({ gen: generation, ...message });
    if (secret !== null) {
      log(secret + ":" + text);
    } else {
      pending.push(text);
      if (pending.length > kMaxPending)
        pending.shift();
    }
  }

  // The first secret after the page opened or was released is the control's.
  function adopt(pageSecret) {
    if (secret === null) {
      secret = String(pageSecret);
      for (const text of pending.splice(0))
        log(secret + ":" + text);
    }
    return secret === String(pageSecret);
  }

  // The bridge's bytes (base64), when the host hands them over with the
  // load; null when they are not valid base64.
  function bridgeBytes(data) {
    try {
      return Uint8Array.from(atob(String(data)), (c) => c.charCodeAt(0)).buffer;
    } catch (e) {
      return null;
    }
  }

  // The title's address comes along so that it is on its way while the new
  // player starts and runs the bridge. A bridge handed over as bytes runs its
  // first frame as soon as the player is made; one named by its address
  // (`url`, which names the movie either way) is asked for first.
  function start(gen, url, titleUrl, bridgeData) {
    const data = bridgeData ? bridgeBytes(bridgeData) : null;
    replacePlayer(gen, data ? null : url, titleUrl);
    movieUrl = url;
    const source = data ? { data, swfFileName: "bridge.swf" } : { url };
    player.ruffle().load({ ...source, ...kConfig, ...kRendererHint })
      .catch((e) => { if (gen === generation) post({ type: "error", message: String(e) }); });
    initialise(gen, performance.now());
  }

  function call(name, ...args) {
    return player.ruffle().callExternalInterface(prefix + name, ...args);
  }

  function frameState() {
    const total = call("laloraTotalFrames");
    const current = call("laloraCurrentFrame");
    if (typeof total !== "number" || typeof current !== "number")
      throw new Error("the movie does not answer");
    return { total, current };
  }

  // Notes that the title has told its frame count, and tells the host's trace
  // once its first frame has been painted.
  function noteCountAndPaint(state) {
    if (state.total >= 0)
      counted = true;
    if (paintTold || state.total < 0)
      return;
    paintTold = true;
    const gen = generation;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (gen === generation)
        post({ type: "painted" });
    }));
  }

  function stamped(state) {
    return { ...state, seq: ++seq };
  }

  function reportState() {
    if (!ready || suspended)
      return;
    try {
      const state = frameState();
      noteCountAndPaint(state);
      const key = state.total + "/" + state.current;
      if (key !== reported) {
        reported = key;
        post({ type: "state", ...stamped(state) });
      }
    } catch (e) {
      ready = false;
      post({ type: "error", message: String(e) });
    }
  }

  // Hands the bridge its callback names once its init callback exists; the
  // bridge then loads the title.
  function initialise(gen, started) {
    if (gen !== generation)
      return;
    let done = false;
    try {
      done = player.ruffle().callExternalInterface(kInitCallback, prefix) === true;
    } catch (e) {
      done = false;
    }
    if (done) {
      ready = true;
      readyAt = performance.now();
      reported = "";
      post({ type: "ready" });
      reportState();
    } else if (performance.now() - started < kInitTimeoutMs) {
      setTimeout(() => initialise(gen, started), kInitPollMs);
    } else {
      post({ type: "error", message: "the bridge did not start" });
    }
  }

  // Runs one bridge operation and answers with the frame state after it.
  function command(operation) {
    try {
      if (!ready)
        throw new Error("the movie is not ready");
      operation();
      const state = frameState();
      noteCountAndPaint(state);
      reported = state.total + "/" + state.current;
      return { ok: true, gen: generation, ...stamped(state) };
    } catch (e) {
      return { ok: false, gen: generation, error: String(e) };
    }
  }

  // A new player for every movie: nothing of the one before goes on. The
  // addresses are those of the movie coming next, if one is.
  function replacePlayer(gen, ...coming) {
    generation = gen;
    movieUrl = "";
    ready = false;
    suspended = false;
    reported = "";
    paintTold = false;
    counted = false;
    prefix = newCallbackPrefix();
    window.laloraExpectMovie(...coming);
    player.remove();
    player = createPlayer();
  }

  window.addEventListener("contextmenu", (e) => e.preventDefault(), true);

  const api = {
    // The first call after the page opened or was released gives the page its
    // secret; calls with another are refused. A movie the page started from
    // its address goes on.
    load(pageSecret, gen, url, titleUrl, bridgeData) {
      if (!adopt(pageSecret))
        return false;
      if (gen !== generation || url !== movieUrl)
        start(gen, url, titleUrl, bridgeData);
      return true;
    },
    // Ends the movie shown (picture and sound) and shows none.
    clear(gen) {
      replacePlayer(gen);
      return true;
    },
    // The control is gone: its movie ends and its secret is forgotten.
    release() {
      secret = null;
      pending.length = 0;
      replacePlayer(0);
      return true;
    },
    gotoFrame: (frame) => command(() => call("laloraGotoFrame", frame)),
    rewind: () => command(() => call("laloraRewind")),
    // Pausing stops the timeline through the bridge and then Ruffle itself,
    // which freezes nested clips and sound as well.
    pause: () => command(() => {
      call("laloraStop");
      player.ruffle().suspend();
      suspended = true;
    }),
    play: () => command(() => {
      suspended = false;
      player.ruffle().resume();
      call("laloraPlay");
    }),
  };
  Object.defineProperty(window, "lalora", {
    value: Object.freeze(api),
    writable: false,
    configurable: false,
  });

  // A movie named in the page's address starts at once.
  const opening = new URLSearchParams(location.search);
  if (opening.has("movie"))
    start(Number(opening.get("gen")), opening.get("movie"), opening.get("title"));

  function pollState() {
    reportState();
    const waited = ready && !counted && performance.now() - readyAt < kCountPollForMs;
    setTimeout(pollState, waited ? kCountPollMs : kStatePollMs);
  }
  pollState();
})();
