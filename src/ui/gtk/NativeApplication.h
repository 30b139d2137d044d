#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/Application.h"
#include "ui/gtk/GObjectRef.h"

namespace qm::gtk {

class NativeMenuBar;
class NativeWindow;
class StandardActions;

// The GtkApplication and its main loop. Start-up and activation become the delegate's
// launch callbacks; SIGINT, SIGTERM and SIGHUP become termination requests.
class NativeApplication final : public platform::Application {
  public:
    explicit NativeApplication(std::string programName);
    ~NativeApplication() override;

    void setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) override;
    void setActivationPolicyProhibited() override { prohibited_ = true; }
    void setMainMenu(std::shared_ptr<menus::Menu> menu) override;
    void terminate() override;
    int run() override;

    // Work for after the main loop has ended (starting a newly installed build, say).
    void runAfterMainLoop(std::function<void()> work) { afterMainLoop_.push_back(std::move(work)); }

    GtkApplication* gtkApplication() const { return application_.get(); }
    // Who answers the menu's standard actions; set before the main menu.
    void setStandardActions(StandardActions* actions) { standardActions_ = actions; }
    // The window standard actions go to: the active one, else the first one.
    NativeWindow* keyWindow() const;
    bool prohibited() const { return prohibited_; }
    // The application has decided to end; the main loop is stopping.
    bool quitting() const { return quitting_; }
    // A termination request is still being decided by the delegate.
    bool terminationPending() const;

  private:
    static void onStartup(GApplication*, gpointer self);
    static void onActivate(GApplication*, gpointer self);
    static void onWindowAdded(GtkApplication*, GtkWindow*, gpointer self);
    static void onWindowRemoved(GtkApplication*, GtkWindow*, gpointer self);
    static gboolean onSignal(gpointer self);

    std::string programName_;
    GObjectRef<GtkApplication> application_;
    std::weak_ptr<platform::ApplicationDelegate> delegate_;
    StandardActions* standardActions_ = nullptr;
    std::unique_ptr<NativeMenuBar> menuBar_;
    std::vector<std::function<void()>> afterMainLoop_;
    bool prohibited_ = false;
    bool launched_ = false;
    bool quitting_ = false;
};

}  // namespace qm::gtk
