#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::platform {

class Window;

enum class AlertStyle { Warning, Informational, Critical };

struct AlertButton {
    std::string title;
    // "\r" puts the button on Return; an empty text keeps it off every key. Absent: the
    // platform's default (Return for the first button).
    std::optional<std::string> keyEquivalent;
    bool hasDestructiveAction = false;
};

struct Alert {
    AlertStyle style = AlertStyle::Warning;
    std::string messageText;
    std::string informativeText;
    std::vector<AlertButton> buttons;
};

// The answer: the place of the button pressed among the alert's buttons (0 for the first), or
// nothing when the alert was closed without a button (its own close control, say).
using AlertResponse = std::optional<std::size_t>;

using AlertCompletion = std::function<void(AlertResponse response)>;

class Alerts {
  public:
    virtual ~Alerts() = default;
    // Modal to the window only; the completion runs on the main thread once it is closed.
    virtual void beginSheetModal(const Alert& alert, Window& window,
                                 AlertCompletion completion) = 0;
    // Modal to the whole application.
    virtual void runModal(const Alert& alert, AlertCompletion completion) = 0;
};

}  // namespace qm::platform
