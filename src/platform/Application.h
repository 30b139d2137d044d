#pragma once

#include <memory>

namespace qm::menus {
class Menu;
}

namespace qm::platform {

enum class TerminateReply { Cancel = 0, Now = 1 };

// The callbacks the application object sends its delegate, all on the main thread.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() = 0;
    virtual void applicationDidFinishLaunching() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
    virtual TerminateReply applicationShouldTerminate() = 0;
    // A termination request answered Cancel is still being decided (the page or the user is
    // being asked); false once it has ended, whichever way.
    virtual bool terminationPending() const = 0;
};

// The application object and its main loop.
class Application {
  public:
    virtual ~Application() = default;

    // The application refers to its delegate without owning it.
    virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;

    // No taskbar entry and never the focus: the automation mode's policy.
    virtual void setActivationPolicyProhibited() = 0;

    virtual void setMainMenu(std::shared_ptr<menus::Menu> menu) = 0;

    // A termination request: asks the delegate, and ends the main loop only on Now.
    virtual void terminate() = 0;

    // Runs the main loop until the application terminates; gives the exit status.
    virtual int run() = 0;
};

}  // namespace qm::platform
