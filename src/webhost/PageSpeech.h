#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm::platform {
class MainQueue;
class WebView;
}  // namespace qm::platform

namespace qm {

// Speaks for the page where a screen reader can't read the page itself (WebKitGTK before GTK
// 4.14 leaves the page's tree out of the window). The shell's watch script tells of the page's
// focus and of what its live regions add, the page module's announce() of its own sentences,
// and each sentence becomes the web view's accessible name, which the screen reader reads out
// while the web view has the focus.
//
// A screen reader reads a new name at once and cuts off whatever it was saying, so the polite
// sentences (live regions, announce()) wait their turn: each one for about as long as the one
// before takes to say. A focus move and an assertive sentence are said at once, as a screen
// reader says them.
class PageSpeech : public std::enable_shared_from_this<PageSpeech> {
  public:
    // The message types: the focus moved ({"name", "role", "redraw"}), and a sentence to say
    // (a string, or {"text", "assertive"}).
    static constexpr const char* focusType = "focus-moved";
    static constexpr const char* announceType = "announce";

    // The longest sentence said, in bytes of UTF-8; a longer one is cut at a character.
    static constexpr std::size_t maxTextBytes = 600;
    // The most polite sentences waiting; older ones give way to newer ones.
    static constexpr std::size_t maxWaiting = 8;

    // `restingName` is the web view's name before the page says anything: the game's.
    PageSpeech(platform::MainQueue& queue, std::weak_ptr<platform::WebView> view,
               std::string restingName);

    // Whether the shell speaks for the page at all: a screen reader may listen, and the engine
    // does not show it the page's own tree. (The page's own announce() is said either way: no
    // tree holds it.)
    static bool watchesPage(bool accessibilityOn, bool pageTreeInWindow) {
        return accessibilityOn && !pageTreeInWindow;
    }

    // The script that watches the page's focus and live regions. It runs in every page, needs
    // nothing of it, and costs the page one short message per focus move or addition.
    static const std::string& watchScript();

    // Handles the page message when it is one of the two types; false for any other type.
    bool handle(const std::string& type, const std::optional<nlohmann::json>& payload);

    // The text as it is said: every control, line break and run of blanks one blank, no
    // blank at either end, at most maxTextBytes.
    static std::string spokenText(std::string_view text);
    // About how long a screen reader takes to say the text, in seconds.
    static double speakingTime(std::string_view text);

  private:
    void focusMoved(const nlohmann::json& payload);
    void announce(const nlohmann::json& payload);
    void sayNow(const std::string& text);
    void sayWaiting();

    platform::MainQueue& queue_;
    std::weak_ptr<platform::WebView> view_;
    std::string name_;
    std::deque<std::string> waiting_;
    double busyUntil_ = 0;
    bool turnPending_ = false;
};

}  // namespace qm
