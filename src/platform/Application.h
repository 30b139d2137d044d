#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm::menus {
class Menu;
class StandardActionPerformer;
}  // namespace qm::menus

namespace qm::platform {

enum class TerminateReply { Cancel, Now };

// How a termination request ended, for whoever made it: the application quit, or the request
// was held back (the page or the user was asked) and in the end the application goes on.
enum class TerminationOutcome { Quit, Cancelled };
using TerminationCompletion = std::function<void(TerminationOutcome)>;

// How a launch meets an instance of the application that is already running.
enum class InstancePolicy {
    // A second launch hands over to the running one, which comes to the front, and ends: the
    // desktop's convention for an application that is already open.
    JoinRunning,
    // This run neither joins another nor can be joined (automation, a developer's session).
    StandAlone,
    // This run takes over from one that is still ending (the relaunch after an update).
    ReplaceRunning,
};

// The callbacks the application object sends its delegate, all on the main thread.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() = 0;
    virtual void applicationDidFinishLaunching() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
    virtual TerminateReply applicationShouldTerminate() = 0;
    // The application has decided to end; its main loop stops next.
    virtual void applicationWillTerminate() = 0;
    // The application was launched again while it runs: it should come to the front.
    virtual void applicationShouldHandleReopen() = 0;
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
    // What performs the main menu's standard actions; it lives as long as the application.
    virtual menus::StandardActionPerformer& standardActions() = 0;

    // A termination request: asks the delegate, and ends the main loop only on Now. The
    // completion, when given, hears how the request ended: Quit just before the main loop stops,
    // or Cancelled when the delegate says so (terminationCancelled).
    virtual void terminate(TerminationCompletion completion = {}) = 0;

    // The delegate has settled a termination request it answered Cancel, and the application
    // goes on: every completion still waiting hears Cancelled.
    virtual void terminationCancelled() = 0;

    // Runs the main loop until the application terminates; gives the exit status. The id names
    // the application to the desktop (its entry, its icon, its windows); it may be empty.
    virtual int run(const std::string& applicationId, InstancePolicy policy) = 0;
};

}  // namespace qm::platform
