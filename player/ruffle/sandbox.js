"use strict";
// Runs before the player. The browser engine of this program cannot fetch()
// from the program's own scheme, which is the only place the page may load
// from, so fetch() is carried over XMLHttpRequest here: same-origin GET
// requests only, anything else fails the way a refused request does. The
// page's policy and the program's request guard refuse everything else again.
(() => {
  const origin = location.origin;
  const NativeRequest = XMLHttpRequest;

  function refused() {
    return Promise.reject(new TypeError("Failed to fetch"));
  }

  function sandboxFetch(input, init) {
    let url;
    let method;
    let signal;
    try {
      const request = input instanceof Request ? input : null;
      url = new URL(request ? request.url : String(input), document.baseURI);
      method = String((init && init.method) || (request && request.method) || "GET");
      signal = (init && init.signal) || (request && request.signal) || null;
    } catch (e) {
      return refused();
    }
    if (url.origin !== origin || method.toUpperCase() !== "GET")
      return refused();
    if (signal && signal.aborted)
      return Promise.reject(new DOMException("The request was aborted", "AbortError"));
    return new Promise((resolve, reject) => {
      const xhr = new NativeRequest();
      xhr.open("GET", url.href);
      xhr.responseType = "arraybuffer";
      xhr.onload = () => {
        const headers = new Headers();
        const type = xhr.getResponseHeader("Content-Type");
        if (type)
          headers.set("Content-Type", type);
        headers.set("Content-Length", String(xhr.response.byteLength));
        const response = new Response(xhr.response, {
          status: xhr.status,
          statusText: xhr.statusText,
          headers,
        });
        // A made-up response has no address; the player reads it.
        Object.defineProperty(response, "url", { value: url.href });
        resolve(response);
      };
      xhr.onerror = () => reject(new TypeError("Failed to fetch"));
      xhr.onabort = () => reject(new DOMException("The request was aborted", "AbortError"));
      if (signal)
        signal.addEventListener("abort", () => xhr.abort(), { once: true });
      xhr.send();
    });
  }

  Object.defineProperty(window, "fetch", {
    value: sandboxFetch,
    writable: false,
    configurable: false,
  });
})();
