/*
 * Turns page messages into sentences that are set as the web view's accessible name. handle()
 * passes a payload to focusMoved() or announce(), and both put the text through spokenText()
 * first. Focus moves and assertive sentences go straight to sayNow(), while polite ones queue in
 * waiting_ and are drained by sayWaiting(). The two paths meet in busyUntil_, which sayNow() sets
 * on the queue's clock and sayWaiting() reads to decide how long to hold the next sentence.
 */
#include "webhost/PageSpeech.h"

#include <algorithm>

#include "common/Text.h"
#include "platform/MainQueue.h"
#include "platform/WebView.h"

namespace qm {

using nlohmann::json;

namespace {

// Roughly how fast a screen reader speaks at its usual rate, and the pause it makes between
// two sentences. A guess on the long side costs a pause; on the short side, the end of a
// sentence.
constexpr double secondsPerCharacter = 0.065;
constexpr double pauseSeconds = 0.3;
// No sentence holds the next one back for longer.
constexpr double longestWait = 6;

// A missing member and one of another type both read as empty, so a payload such as {"name": 5}
// can't make get() throw.
std::string textMember(const json& payload, const char* key) {
    auto found = payload.find(key);
    return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Sets `length` to the bytes of the character at `at`, blank or not, so the caller can step by it.
// `at` must stand on a lead byte of valid UTF-8, which spokenText() checks before its loop.
bool isBlank(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = static_cast<unsigned char>(text[at]);
    length = 1;
    // Takes the space and the controls below it in one comparison; DEL (0x7f) is left to the
    // oneLine() test.
    if (byte <= 0x20) {
        return true;
    }
    // The no-break space.
    if (byte == 0xc2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xa0) {
        length = 2;
        return true;
    }
    // Whatever a line of the program's own would escape (a control, a line or paragraph
    // separator, a character that reorders or hides text) is said as a blank. The text is
    // UTF-8, so the lead byte gives the character's length.
    std::size_t characterLength = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    std::string_view character = text.substr(at, characterLength);
    // substr() stops at the end of the text, so a length taken from its result never steps past
    // it.
    length = character.size();
    return text::oneLine(character) != character;
}

}  // namespace

PageSpeech::PageSpeech(platform::MainQueue& queue, std::weak_ptr<platform::WebView> view,
                       std::string restingName)
    : queue_(queue), view_(std::move(view)), name_(spokenText(restingName)) {
    // The parameter has been moved into view_, so the member is locked here. The name is set
    // directly and not through sayNow(), so the resting name does not count as a sentence being
    // said.
    if (auto view = view_.lock()) {
        view->setAccessibleName(name_);
    }
}

// A blank only sets a flag, and the flag becomes one space when the next visible character comes,
// so " You\n\n win " gives "You win". Up to 2400 bytes are looked at for the 600 that can be said,
// which leaves room for runs of blanks to shrink. Invalid UTF-8 gives an empty string, which the
// callers treat as nothing to say.
std::string PageSpeech::spokenText(std::string_view text) {
    // Only the start of a long text can be said; no more of it is looked at.
    std::string bounded = text::truncateUtf8(text, maxTextBytes * 4);
    if (!text::isValidUtf8(bounded)) {
        return {};
    }
    std::string spoken;
    bool blank = false;
    for (std::size_t at = 0; at < bounded.size();) {
        std::size_t length = 1;
        if (isBlank(bounded, at, length)) {
            // Stays false until something has been written, which drops the blanks at the start.
            blank = !spoken.empty();
        } else {
            if (blank) {
                spoken += ' ';
                blank = false;
            }
            spoken.append(bounded, at, length);
        }
        at += length;
    }
    spoken = text::truncateUtf8(spoken, maxTextBytes);
    // Cut just after a blank, it would end in one.
    if (!spoken.empty() && spoken.back() == ' ') {
        // One pop is enough, since the loop never writes two blanks in a row.
        spoken.pop_back();
    }
    return spoken;
}

// Twenty characters take 0.3 + 20 * 0.065 = 1.6 seconds; from 88 characters on, the result is
// longestWait.
double PageSpeech::speakingTime(std::string_view text) {
    // Characters, not bytes: each UTF-8 character has exactly one byte that is no continuation.
    auto characters = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    });
    return std::min(longestWait,
                    pauseSeconds + secondsPerCharacter * static_cast<double>(characters));
}

// The result tells only whether the type belongs here: a missing or unusable payload is dropped,
// and the message still counts as handled.
bool PageSpeech::handle(const std::string& type, const std::optional<json>& payload) {
    if (type == focusType) {
        // focusMoved() looks up members by name, so it gets objects only; announce() sorts strings
        // from objects itself.
        if (payload && payload->is_object()) {
            focusMoved(*payload);
        }
        return true;
    }
    if (type == announceType) {
        if (payload) {
            announce(*payload);
        }
        return true;
    }
    return false;
}

void PageSpeech::focusMoved(const json& payload) {
    // A redraw that replaced the focused element put the focus on its successor: the player
    // did not move, and saying the card again would come between the sentences of the move.
    auto redraw = payload.find("redraw");
    // A missing flag, or one that is no boolean, counts as no redraw, so the move is said.
    if (redraw != payload.end() && redraw->is_boolean() && redraw->get<bool>()) {
        return;
    }
    std::string name = spokenText(textMember(payload, "name"));
    std::string role = spokenText(textMember(payload, "role"));
    if (name.empty() && role.empty()) {
        return;
    }
    // "Deal" and "button" are said as "Deal, button"; with one of them empty, the other stands
    // without the comma.
    sayNow(name.empty() ? role : role.empty() ? name : name + ", " + role);
}

// A payload that is neither a string nor an object leaves the text empty and is dropped like a
// blank one.
void PageSpeech::announce(const json& payload) {
    std::string text;
    bool assertive = false;
    if (payload.is_string()) {
        text = payload.get<std::string>();
    } else if (payload.is_object()) {
        text = textMember(payload, "text");
        auto flag = payload.find("assertive");
        assertive = flag != payload.end() && flag->is_boolean() && flag->get<bool>();
    }
    text = spokenText(text);
    if (text.empty()) {
        return;
    }
    // An assertive sentence overtakes the waiting ones but does not discard them: sayNow() sets
    // busyUntil_ anew, and they go on after it.
    if (assertive) {
        sayNow(text);
        return;
    }
    waiting_.push_back(std::move(text));
    // With eight sentences waiting, a ninth pushes out the oldest.
    while (waiting_.size() > maxWaiting) {
        waiting_.pop_front();
    }
    sayWaiting();
}

// Starts a new busy period from now, adding nothing for what was left of the sentence it cuts off.
// With the view gone, name_ and busyUntil_ stay as they are.
void PageSpeech::sayNow(const std::string& text) {
    auto view = view_.lock();
    if (!view) {
        return;
    }
    // The screen reader reads a name only when it changes: the same sentence again (a second
    // "You take the trick.") differs by a trailing blank, which is not heard.
    name_ = text == name_ ? text + " " : text;
    view->setAccessibleName(name_);
    busyUntil_ = queue_.now() + speakingTime(text);
}

// Says at most one sentence a call and sets a timer for the rest. If "You win" is said at 10.0,
// busyUntil_ becomes 10.755, so a sentence that arrives at 10.2 waits 0.555 seconds.
void PageSpeech::sayWaiting() {
    // A pending timer will call this again, so a second one would only double the turns.
    if (turnPending_ || waiting_.empty()) {
        return;
    }
    double wait = busyUntil_ - queue_.now();
    if (wait <= 0) {
        // Moved out first, because pop_front() destroys the element that sayNow() would otherwise
        // be reading.
        std::string text = std::move(waiting_.front());
        waiting_.pop_front();
        sayNow(text);
        wait = busyUntil_ - queue_.now();
        // No timer is needed with nothing left: the next announce() calls this again and measures
        // the wait then.
        if (waiting_.empty()) {
            return;
        }
    }
    turnPending_ = true;
    // The timer may outlive this object, so it holds a weak reference. The object must be owned by
    // a shared_ptr: without one, lock() would fail, turnPending_ would stay true and no later
    // polite sentence would be said.
    std::weak_ptr<PageSpeech> weak = weak_from_this();
    queue_.asyncAfter(wait, [weak] {
        if (auto self = weak.lock()) {
            // Cleared before the call, which would otherwise return at once. A sentence said
            // meanwhile may have moved busyUntil_, so the wait is measured afresh and another
            // timer set if needed.
            self->turnPending_ = false;
            self->sayWaiting();
        }
    });
}

// The script does nothing in a page without the `shell` message handler. The type names it posts
// must match focusType and announceType, since handle() compares the strings. Its LIMIT counts
// UTF-16 units and maxTextBytes counts bytes, so text beyond ASCII can still be cut here.
// Additions seen in one observer batch are joined into at most two messages, the assertive one
// first.
const std::string& PageSpeech::watchScript() {
    // The raw string lets the regular expressions keep their backslashes; the script must not
    // contain the closing delimiter itself.
    static const std::string script = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.shell;
  if (!channel) return;
  // What is posted is cut short here already; the shell cuts it again.
  var LIMIT = 600;
  function post(type, payload) {
    try {
      var reply = channel.postMessage(JSON.stringify({ type: type, payload: payload }));
      if (reply && typeof reply.catch === 'function') reply.catch(function () {});
    } catch (e) {}
  }
  function squeeze(text) {
    return String(text || '').replace(/\s+/g, ' ').trim().slice(0, LIMIT);
  }

  // ---- the focus: the focused element's name and role, as a screen reader says them ----
  var ROLE_WORDS = {
    alertdialog: 'alert dialog', button: 'button', checkbox: 'check box', combobox: 'combo box',
    dialog: 'dialog', gridcell: 'cell', heading: 'heading', img: 'image', link: 'link',
    listbox: 'list box', menuitem: 'menu item', menuitemcheckbox: 'check menu item',
    menuitemradio: 'radio menu item', option: 'option', radio: 'radio button',
    searchbox: 'search entry', slider: 'slider', spinbutton: 'spin button', switch: 'switch',
    tab: 'tab', textbox: 'entry', toolbar: 'tool bar', treeitem: 'tree item'
  };
  var CHECKABLE = ['checkbox', 'radio', 'switch', 'menuitemcheckbox', 'menuitemradio'];
  function roleOf(el) {
    var explicit = (el.getAttribute('role') || '').trim().split(/\s+/)[0];
    if (explicit) return explicit;
    var tag = el.localName;
    if (tag === 'button' || tag === 'summary') return 'button';
    if (tag === 'a' && el.hasAttribute('href')) return 'link';
    if (tag === 'select') return el.multiple || el.size > 1 ? 'listbox' : 'combobox';
    if (tag === 'textarea') return 'textbox';
    if (tag === 'img') return 'img';
    if (/^h[1-6]$/.test(tag)) return 'heading';
    if (tag === 'input') {
      var type = String(el.type || 'text').toLowerCase();
      if (/^(button|submit|reset|image)$/.test(type)) return 'button';
      return { checkbox: 'checkbox', radio: 'radio', range: 'slider', number: 'spinbutton',
               search: 'searchbox' }[type] || 'textbox';
    }
    return '';
  }
  function textOf(ids) {
    return squeeze(ids.split(/\s+/).map(function (id) {
      var target = document.getElementById(id);
      return target ? target.textContent : '';
    }).join(' '));
  }
  function nameOf(el) {
    var name = textOf((el.getAttribute('aria-labelledby') || '').trim()) ||
        squeeze(el.getAttribute('aria-label'));
    if (name) return name;
    if (el.labels && el.labels.length) {
      name = squeeze(Array.prototype.map.call(el.labels, function (l) { return l.textContent; }).join(' '));
      if (name) return name;
    }
    if (el.localName === 'img' || el.localName === 'input') {
      name = squeeze(el.getAttribute('alt') || (/^(button|submit|reset)$/.test(el.type) ? el.value : ''));
      if (name) return name;
    }
    if (el.localName !== 'input' && el.localName !== 'textarea' && el.localName !== 'select') {
      name = squeeze(el.textContent);
      if (name) return name;
    }
    return squeeze(el.getAttribute('title') || el.getAttribute('placeholder'));
  }
  function statesOf(el, role) {
    var states = [];
    if (CHECKABLE.indexOf(role) >= 0) {
      var checked = el.getAttribute('aria-checked');
      states.push((checked !== null ? checked === 'true' : el.checked === true) ? 'checked' : 'not checked');
    }
    if (el.getAttribute('aria-pressed') === 'true') states.push('pressed');
    var expanded = el.getAttribute('aria-expanded');
    if (expanded === 'true' || expanded === 'false') states.push(expanded === 'true' ? 'expanded' : 'collapsed');
    if (el.disabled === true || el.getAttribute('aria-disabled') === 'true') states.push('unavailable');
    return states;
  }
  var focused = null;
  document.addEventListener('focusin', function (event) {
    var el = event.target;
    if (!(el instanceof Element) || el === document.body || el === document.documentElement) return;
    // The element that had the focus has left the page: a redraw put the focus on its successor.
    var redraw = focused !== null && focused !== el && !focused.isConnected;
    focused = el;
    var role = roleOf(el);
    var words = [ROLE_WORDS[role] || ''].concat(statesOf(el, role)).filter(Boolean);
    post('focus-moved', { name: nameOf(el), role: words.join(', '), redraw: redraw });
  }, true);

  // ---- live regions: what is added to them, as a screen reader reads it ----
  function regionOf(node) {
    for (var el = node.nodeType === 1 ? node : node.parentElement; el; el = el.parentElement) {
      if (el.getAttribute('aria-hidden') === 'true') return null;
      var live = el.getAttribute('aria-live');
      if (live === 'off') return null;
      if (live === 'polite' || live === 'assertive') return { element: el, assertive: live === 'assertive' };
      var role = (el.getAttribute('role') || '').trim().split(/\s+/)[0];
      if (role === 'alert') return { element: el, assertive: true };
      if (role === 'status' || role === 'log') return { element: el, assertive: false };
    }
    return null;
  }
  var observer = new MutationObserver(function (records) {
    var said = { polite: [], assertive: [] };
    var whole = [];
    records.forEach(function (record) {
      var nodes = record.type === 'characterData' ? [record.target] : record.addedNodes;
      Array.prototype.forEach.call(nodes, function (node) {
        var region = regionOf(node);
        if (!region) return;
        // A region that is read as a whole is read once, however much of it changed.
        var atomic = region.element.getAttribute('aria-atomic') === 'true';
        if (atomic && whole.indexOf(region.element) >= 0) return;
        if (atomic) whole.push(region.element);
        var text = squeeze((atomic ? region.element : node).textContent);
        if (text) said[region.assertive ? 'assertive' : 'polite'].push(text);
      });
    });
    ['assertive', 'polite'].forEach(function (kind) {
      if (said[kind].length) post('announce', { text: squeeze(said[kind].join(' ')), assertive: kind === 'assertive' });
    });
  });
  // What the page holds when it has loaded is not news: only later additions are read.
  function watch() {
    observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watch, { once: true });
  } else {
    watch();
  }
})();)JS";
    return script;
}

}  // namespace qm
