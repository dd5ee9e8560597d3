"use strict";
// Runs before the player. The browser engine of this program cannot fetch()
// from the program's own scheme, which is the only place the page may load
// from, so fetch() is carried over XMLHttpRequest here: same-origin GET
// requests only, anything else fails the way a refused request does. The
// page's policy and the program's request guard refuse everything else again.
(() => {
  const origin = location.origin;
  const NativeRequest = XMLHttpRequest;

  function aborted() {
    return new DOMException("The request was aborted", "AbortError");
  }

  // GET of a same-origin address, with what a Response is made of.
  function request(href, signal) {
    return new Promise((resolve, reject) => {
      const xhr = new NativeRequest();
      xhr.open("GET", href);
      xhr.responseType = "arraybuffer";
      xhr.onload = () => {
        const headers = new Headers();
        const type = xhr.getResponseHeader("Content-Type");
        if (type)
          headers.set("Content-Type", type);
        headers.set("Content-Length", String(xhr.response.byteLength));
        resolve({ status: xhr.status, statusText: xhr.statusText, headers, body: xhr.response });
      };
      xhr.onerror = () => reject(new TypeError("Failed to fetch"));
      xhr.onabort = () => reject(aborted());
      if (signal)
        signal.addEventListener("abort", () => xhr.abort(), { once: true });
      xhr.send();
    });
  }

  // What the page's address names as coming next (the player's core script
  // and compiled code, the movie's bridge and title) is asked for now rather
  // than when the player gets to it: it arrives while the player's own
  // script loads.
  const opening = new URLSearchParams(location.search);
  const partName = /^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*\.(js|wasm)$/;
  const core = opening.get("core");
  if (core && partName.test(core)) {
    const link = document.createElement("link");
    link.rel = "preload";
    link.as = "script";
    link.href = core;
    document.head.appendChild(link);
  }
  // Replies asked for before the player gets to them, each taken once.
  const early = new Map();
  const kEarlyKeptMs = 60000;
  function askEarly(address) {
    let href;
    try {
      href = new URL(address, document.baseURI);
    } catch (e) {
      return null;
    }
    if (href.origin !== origin)
      return null;
    if (!early.has(href.href)) {
      const reply = request(href.href, null);
      // Nobody waits for it yet; nobody may ever, when the movie fails early.
      reply.catch(() => {});
      early.set(href.href, reply);
      setTimeout(() => { if (early.get(href.href) === reply) early.delete(href.href); },
                 kEarlyKeptMs);
    }
    return { href: href.href, reply: early.get(href.href) };
  }

  // The player's compiled code is compiled as soon as its bytes are here, not
  // when the first movie is chosen; the player is handed the compiled module.
  const compiled = new Map();
  const code = opening.get("code");
  if (code && partName.test(code)) {
    const asked = askEarly(code);
    if (asked) {
      const module = asked.reply.then((parts) => WebAssembly.compile(parts.body));
      module.catch(() => compiled.delete(asked.href));
      compiled.set(asked.href, module);
    }
  }
  const nativeInstantiateStreaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = async (source, imports) => {
    const response = await source;
    const module = response && compiled.get(response.url);
    if (!module)
      return nativeInstantiateStreaming.call(WebAssembly, response, imports);
    let ready;
    try {
      ready = await module;
    } catch (e) {
      // Compiled as it comes instead, which tells the player what failed.
      return nativeInstantiateStreaming.call(WebAssembly, response, imports);
    }
    return { module: ready, instance: await WebAssembly.instantiate(ready, imports) };
  };
  // The parts of the movie about to play are asked for early; those of an
  // earlier movie, never asked for by the player, are dropped.
  const movieParts = new Set();
  function expectMovie(addresses) {
    const wanted = new Set();
    for (const address of addresses) {
      const asked = address ? askEarly(String(address)) : null;
      if (asked)
        wanted.add(asked.href);
    }
    for (const href of movieParts) {
      if (!wanted.has(href))
        early.delete(href);
    }
    movieParts.clear();
    wanted.forEach((href) => movieParts.add(href));
  }
  expectMovie([opening.get("movie"), opening.get("title")]);

  Object.defineProperty(window, "laloraExpectMovie", {
    value: (...addresses) => expectMovie(addresses),
    writable: false,
    configurable: false,
  });

  // A large body goes out in pieces, as it would come from the network: code
  // not compiled early is compiled while it is read, and a single piece would
  // leave nothing to do meanwhile.
  const kPiece = 1 << 16;
  function chunked(body) {
    if (body.byteLength <= kPiece)
      return body;
    let offset = 0;
    return new ReadableStream({
      pull(controller) {
        const end = Math.min(offset + kPiece, body.byteLength);
        controller.enqueue(new Uint8Array(body, offset, end - offset));
        offset = end;
        if (offset === body.byteLength)
          controller.close();
      },
    });
  }

  function sandboxFetch(input, init) {
    let url;
    let method;
    let signal;
    try {
      const given = input instanceof Request ? input : null;
      url = new URL(given ? given.url : String(input), document.baseURI);
      method = String((init && init.method) || (given && given.method) || "GET");
      signal = (init && init.signal) || (given && given.signal) || null;
    } catch (e) {
      return Promise.reject(new TypeError("Failed to fetch"));
    }
    if (url.origin !== origin || method.toUpperCase() !== "GET")
      return Promise.reject(new TypeError("Failed to fetch"));
    if (signal && signal.aborted)
      return Promise.reject(aborted());
    let reply = early.get(url.href);
    if (reply) {
      // Taken once: the bytes go to the first who asks.
      early.delete(url.href);
    } else {
      reply = request(url.href, signal);
    }
    return reply.then((parts) => {
      const response = new Response(chunked(parts.body), {
        status: parts.status,
        statusText: parts.statusText,
        headers: parts.headers,
      });
      // A made-up response has no address; the player reads it.
      Object.defineProperty(response, "url", { value: url.href });
      return response;
    });
  }

  Object.defineProperty(window, "fetch", {
    value: sandboxFetch,
    writable: false,
    configurable: false,
  });
})();
