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

  // A sentence for a screen reader, read as a browser reads what is added to a live region: the
  // bridge keeps one region of each kind, visually hidden, made at the first sentence. So it is
  // heard whether the screen reader reads the page itself or the shell speaks for the page.
  const LONGEST = 600;
  const regions = {};
  function say(region, sentence) {
    const line = document.createElement('div');
    line.textContent = sentence;
    region.element.append(line);
    while (region.element.childElementCount > 3) region.element.firstElementChild.remove();
  }
  function announce(text, options) {
    const sentence = String(text == null ? '' : text).replace(/\s+/g, ' ').trim().slice(0, LONGEST);
    if (!sentence || !document.body) return;
    const kind = options && options.assertive === true ? 'assertive' : 'polite';
    let region = regions[kind];
    if (!region || !region.element.isConnected) {
      const element = document.createElement('div');
      element.setAttribute('role', kind === 'assertive' ? 'alert' : 'status');
      element.setAttribute('aria-live', kind);
      element.style.cssText = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;' +
        'border:0;overflow:hidden;clip-path:inset(50%);white-space:nowrap';
      document.body.append(element);
      // A screen reader reads additions to a region it already knows: a new one gets a moment,
      // and what comes meanwhile waits in order.
      region = regions[kind] = { element, waiting: [] };
      setTimeout(() => {
        const waiting = region.waiting;
        region.waiting = null;
        waiting.forEach((line) => say(region, line));
      }, 100);
    }
    if (region.waiting) {
      if (region.waiting.length < 3) region.waiting.push(sentence);
    } else {
      say(region, sentence);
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
    announce,
  });
})();
