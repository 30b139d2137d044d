#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::platform {

class Window;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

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

// Response codes: the first button added answers 1000, the next 1001, and so on.
inline constexpr int AlertFirstButtonReturn = 1000;
// Closed without a button (the dialog's own close control, say).
inline constexpr int AlertNoButtonReturn = 0;

using AlertCompletion = std::function<void(int response)>;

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
