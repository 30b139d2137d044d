/*
 * Builds the JavaScript the shell puts into the page: a function for each script, and userScripts,
 * which gathers those a run asks for with the moment each is injected. The console, audio, frame
 * and WebGL scripts replace a function of the page's environment, keep the former one in a closure
 * and still call it. They must therefore be in place before the game's code takes its own
 * reference, hence document start. Console lines and the first WebGL context come back as JSON
 * text through the "shell" message handler, in the form PageMessage describes.
 */
#include "webhost/PageScripts.h"

#include <charconv>

#include "webhost/PageProtocol.h"

namespace qm {

// The text lands between single quotes, so it must hold no single quote, backslash or line break;
// any of these would change or break the script.
std::string PageScripts::platformScript(const std::string& platformText) {
    // Inserted as it stands: the text comes from the program, never from outside.
    return "window.__shellPlatform = '" + platformText + "';";
}

const std::string& PageScripts::consoleForwardScript() {
    // Each console method sends its line first and then calls the former method, so the page's own
    // console output stays as it was. An argument with a stack is sent as that stack. The catch
    // covers both turning arguments into text and posting, so a failure there loses the line but
    // never reaches the game. Uncaught errors and unhandled rejections don't pass through console,
    // so they have listeners of their own.
    static const std::string script = R"JS((function () {
  function send(level, args) {
    try {
      var parts = [];
      for (var i = 0; i < args.length; i++) {
        var arg = args[i];
        parts.push(arg && arg.stack ? String(arg.stack) : String(arg));
      }
      window.webkit.messageHandlers.shell.postMessage(
        JSON.stringify({ type: 'log', payload: level + ': ' + parts.join(' ') }));
    } catch (e) {}
  }
  ['log', 'info', 'warn', 'error'].forEach(function (level) {
    var former = console[level];
    console[level] = function () {
      send(level, arguments);
      return former.apply(console, arguments);
    };
  });
  window.addEventListener('error', function (event) {
    send('error', [event.message + ' at ' + event.filename + ':' + event.lineno]);
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    send('error', ['unhandled rejection: ' + (reason && reason.stack ? reason.stack : reason)]);
  });
})();)JS";
    return script;
}

const std::string& PageScripts::audioMuteScript() {
    // The loop stops at the first prototype that owns the 'destination' getter, since the contexts
    // below it inherit the replacement. What the page connects to is then a gain node of value 0,
    // made once per context and kept in __silent, so repeated reads give the same node. Media
    // elements don't need an audio context to sound, so play() mutes them separately, at each
    // call.
    static const std::string script = R"JS((function () {
  var names = ['BaseAudioContext', 'AudioContext', 'webkitAudioContext'];
  for (var i = 0; i < names.length; i++) {
    var Context = window[names[i]];
    var descriptor = Context && Context.prototype &&
        Object.getOwnPropertyDescriptor(Context.prototype, 'destination');
    if (!descriptor || typeof descriptor.get !== 'function') {
      continue;
    }
    var destination = descriptor.get;
    // Offline contexts inherit the same getter, but they render into a buffer the page reads
    // back, never to the speakers: muting them would hand the page silence as its result.
    var offline = [window.OfflineAudioContext, window.webkitOfflineAudioContext].filter(
        function (Offline) { return typeof Offline === 'function'; });
    Object.defineProperty(Context.prototype, 'destination', {
      configurable: true,
      get: function () {
        for (var k = 0; k < offline.length; k++) {
          if (this instanceof offline[k]) {
            return destination.call(this);
          }
        }
        if (!this.__silent) {
          var gain = this.createGain();
          gain.gain.value = 0;
          gain.connect(destination.call(this));
          this.__silent = gain;
        }
        return this.__silent;
      }
    });
    break;
  }
  var play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    this.muted = true;
    return play.apply(this, arguments);
  };
})();)JS";
    return script;
}

std::string PageScripts::framePacingScript(double periodMilliseconds) {
    // Without compositing the engine runs frames on a timer of whole milliseconds (16 ms, 62.5 a
    // second on a 60 Hz screen), and faster still when something else asks it to paint; a game
    // that steps its world once a frame would run fast. The page's callbacks run on the
    // engine's own frames, with the engine's own time stamps, but each frame has a due time one
    // period after the last one's: an engine frame before it is passed over, so over any stretch
    // of time no more frames run than the screen shows.
    char number[32];
    // to_chars writes a point whatever the locale, as a JavaScript number needs, and adds no
    // terminating null, so the text ends at the returned pointer. A period of 1000/60 becomes
    // "16.667".
    auto end = std::to_chars(number, number + sizeof number, periodMilliseconds,
                             std::chars_format::fixed, 3)
                   .ptr;
    // With a period of 16.667 the slack is 2. A first frame at 1000 runs, as dueAt is -Infinity,
    // and sets dueAt to 1016.667. One at 1016 is early but within the slack: it runs, and dueAt
    // moves to 1033.334. One at 1030 is before 1031.334, so it only asks for the next engine
    // frame. All callbacks share one engine request, held in pending. The map is swapped before
    // they run, so a callback that asks again waits for the next frame, and an error thrown by one
    // doesn't stop the others.
    return R"JS((function () {
  var period = )JS" +
           std::string(number, end) + R"JS(;
  // An engine frame a little before its due time (time stamps are whole milliseconds, timers
  // jitter) still runs; the due times go on from where they were, so that early frame is made
  // up for later and the rate stays the screen's.
  var slack = Math.min(2, period * 0.2);
  var dueAt = -Infinity;
  var request = window.requestAnimationFrame;
  var cancel = window.cancelAnimationFrame;
  var callbacks = new Map();
  var nextId = 0;
  var pending = 0;
  function frame(now) {
    pending = 0;
    if (now < dueAt - slack) {
      pending = request.call(window, frame);
      return;
    }
    // Late by more than a period (the page was busy, the machine loaded): start afresh from
    // this frame rather than run the missed ones in a burst.
    dueAt = now - dueAt > period ? now + period : dueAt + period;
    var due = callbacks;
    callbacks = new Map();
    due.forEach(function (callback) {
      try {
        callback.call(window, now);
      } catch (error) {
        if (typeof window.reportError === 'function') {
          window.reportError(error);
        } else {
          setTimeout(function () { throw error; });
        }
      }
    });
  }
  window.requestAnimationFrame = function requestAnimationFrame(callback) {
    if (typeof callback !== 'function') {
      return request.call(window, callback);
    }
    nextId += 1;
    callbacks.set(nextId, callback);
    if (!pending) {
      pending = request.call(window, frame);
    }
    return nextId;
  };
  window.cancelAnimationFrame = function cancelAnimationFrame(id) {
    callbacks.delete(id);
    if (callbacks.size === 0 && pending) {
      cancel.call(window, pending);
      pending = 0;
    }
  };
})();)JS";
}

// The wrapper is written as an object's property so that it carries the name getContext while
// getContext inside it still means the engine's function; a named function expression would call
// itself. A failed attempt returns null and doesn't count. Both canvas types share told, which is
// set before posting, so a failed post isn't tried again.
const std::string& PageScripts::webGLWatchScript() {
    // Tells the shell once, when the page's first WebGL context is made.
    static const std::string script = R"JS((function () {
  var kinds = ['webgl', 'webgl2', 'experimental-webgl'];
  var told = false;
  function watch(Canvas) {
    if (typeof Canvas !== 'function' || !Canvas.prototype.getContext) {
      return;
    }
    var getContext = Canvas.prototype.getContext;
    Canvas.prototype.getContext = {
      getContext: function (kind) {
        var context = getContext.apply(this, arguments);
        if (!told && context && kinds.indexOf(String(kind)) >= 0) {
          told = true;
          try {
            window.webkit.messageHandlers.shell.postMessage(JSON.stringify({ type: ')JS" +
                                      std::string(PageProtocol::webGLContext) +
                                      R"JS(' }));
          } catch (e) {}
        }
        return context;
      }
    }.getContext;
  }
  watch(window.HTMLCanvasElement);
  watch(window.OffscreenCanvas);
})();)JS";
    return script;
}

const std::string& PageScripts::selectionStyleScript() {
    // Text fields get selection back, since the player has to edit in them. The style goes into
    // the head, and without one nothing is added.
    static const std::string script = R"JS((function () {
  var style = document.createElement('style');
  style.textContent = 'html, body, canvas { -webkit-user-select: none; user-select: none; -webkit-touch-callout: none; -webkit-tap-highlight-color: transparent; } input, textarea { -webkit-user-select: text; user-select: text; }';
  if (document.head) {
    document.head.appendChild(style);
  }
})();)JS";
    return script;
}

platform::UserScript PageScripts::crossOriginIsolationScript() {
    // The engine honours the isolation headers only over http; on the game's own scheme the
    // page is just as alone, so it reads what those headers give it in a browser.
    static const std::string script = R"JS((function () {
  Object.defineProperty(window, 'crossOriginIsolated', {
    configurable: true, enumerable: true, get: function () { return true; }
  });
})();)JS";
    // Carries its own injection time, as userScripts does not include this script: a caller adds
    // it separately.
    return {script, platform::InjectionTime::AtDocumentStart, true};
}

// The platform text and the selection style are in every list; an absent bridge or frame period,
// or a false flag, leaves its script out.
std::vector<platform::UserScript> PageScripts::userScripts(const std::string& platformText,
                                                           const std::optional<std::string>& bridge,
                                                           bool logPage, bool automationMode,
                                                           bool watchWebGL,
                                                           std::optional<double> framePeriod) {
    using platform::InjectionTime;
    std::vector<platform::UserScript> scripts;
    scripts.push_back({platformScript(platformText), InjectionTime::AtDocumentStart, true});
    if (bridge) {
        scripts.push_back({*bridge, InjectionTime::AtDocumentStart, true});
    }
    if (logPage) {
        scripts.push_back({consoleForwardScript(), InjectionTime::AtDocumentStart, true});
    }
    if (automationMode) {
        scripts.push_back({audioMuteScript(), InjectionTime::AtDocumentStart, true});
    }
    if (watchWebGL) {
        scripts.push_back({webGLWatchScript(), InjectionTime::AtDocumentStart, true});
    }
    if (framePeriod) {
        scripts.push_back({framePacingScript(*framePeriod), InjectionTime::AtDocumentStart, true});
    }
    // At document start the head may not exist yet, and the script would then do nothing.
    scripts.push_back({selectionStyleScript(), InjectionTime::AtDocumentEnd, true});
    return scripts;
}

}  // namespace qm
