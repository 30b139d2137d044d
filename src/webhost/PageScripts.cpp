#include "webhost/PageScripts.h"

namespace qm {

std::string PageScripts::platformScript(const std::string& platformText) {
    // Inserted as it stands: the text comes from the program, never from outside.
    return "window.__shellPlatform = '" + platformText + "';";
}

const std::string& PageScripts::consoleForwardScript() {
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

const std::string& PageScripts::selectionStyleScript() {
    static const std::string script = R"JS((function () {
  var style = document.createElement('style');
  style.textContent = 'html, body, canvas { -webkit-user-select: none; user-select: none; -webkit-touch-callout: none; -webkit-tap-highlight-color: transparent; } input, textarea { -webkit-user-select: text; user-select: text; }';
  if (document.head) {
    document.head.appendChild(style);
  }
})();)JS";
    return script;
}

std::vector<platform::UserScript> PageScripts::userScripts(const std::string& platformText,
                                                           const std::optional<std::string>& bridge,
                                                           bool logPage, bool automationMode) {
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
    scripts.push_back({selectionStyleScript(), InjectionTime::AtDocumentEnd, true});
    return scripts;
}

}  // namespace qm
