// Page-side glue between the game page and the native shell. It runs before the
// page's own scripts, so the page can register listeners as soon as it loads.
// The shell calls __shell.dispatch(name, args) with args as one array; the page
// answers through __shell.post(type, payload).
(function () {
  'use strict';
  if (window.__shell) return; // injected twice (or the page brought its own): keep the first

  const listeners = new Map();

  function post(type, payload) {
    try {
      const handlers = window.webkit && window.webkit.messageHandlers;
      const shell = handlers && handlers.shell;
      if (!shell) return; // opened outside the shell: nobody to talk to
      const pending = shell.postMessage(JSON.stringify({ type, payload }));
      // The reply carries nothing useful; only keep a rejected reply from being reported.
      if (pending && typeof pending.catch === 'function') pending.catch(() => {});
    } catch (err) {
      // A dead handler or an unserialisable payload must never break the game.
    }
  }

  window.__shell = Object.freeze({
    dispatch(name, args) {
      const list = (listeners.get(String(name)) || []).slice();
      for (const fn of list) {
        try { fn(args); } catch (err) { console.error(err); }
      }
      return list.length;
    },
    on(name, fn) {
      if (typeof fn !== 'function') return;
      const key = String(name);
      if (!listeners.has(key)) listeners.set(key, []);
      listeners.get(key).push(fn);
    },
    post,
    log(text) { post('log', String(text)); },
  });
})();
