#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/Application.h"
#include "platform/TerminationRequests.h"
#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"
#include "ui/gtk/StandardActionResponder.h"

namespace qm::platform {
class Bundle;
}

namespace qm::gtk {

class NativeMenuBar;
class NativeWindow;

// The GtkApplication and its main loop. Start-up and activation become the delegate's
// launch callbacks; SIGINT, SIGTERM and SIGHUP become termination requests.
class NativeApplication final : public platform::Application {
  public:
    NativeApplication(std::string programName, const platform::Bundle& bundle);
    ~NativeApplication() override;

    void setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) override;
    void setActivationPolicyProhibited() override { keepsInBackground_ = true; }
    void setMainMenu(std::shared_ptr<menus::Menu> menu) override;
    menus::StandardActionPerformer& standardActions() override { return standardActions_; }
    void terminate(platform::TerminationCompletion completion = {}) override;
    void terminationCancelled() override;
    int run(const std::string& applicationId, platform::InstancePolicy policy) override;

    // Work for after the main loop has ended (starting a newly installed build, say).
    void runAfterMainLoop(std::function<void()> work) { afterMainLoop_.push_back(std::move(work)); }

    GtkApplication* gtkApplication() const { return application_.get(); }
    // The window standard actions and dialogs go to: the active one, else the first one.
    NativeWindow* keyWindow() const;
    // An automation run: no taskbar entry, and its windows never take the focus.
    bool keepsInBackground() const { return keepsInBackground_; }

  private:
    void onStartup();
    void onActivate();
    void onWindowAdded(GtkWindow* window);
    void onWindowRemoved(GtkWindow* window);

    std::string programName_;
    std::string applicationId_;
    GObjectRef<GtkApplication> application_;
    const platform::Bundle& bundle_;
    std::weak_ptr<platform::ApplicationDelegate> delegate_;
    // Made with the application, so the menu's standard actions always have their answerer.
    StandardActionResponder standardActions_;
    std::unique_ptr<NativeMenuBar> menuBar_;
    std::vector<SignalConnection> connections_;
    TerminationRequests termination_;
    std::vector<std::function<void()>> afterMainLoop_;
    bool keepsInBackground_ = false;
    bool launched_ = false;
};

}  // namespace qm::gtk
