#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"

namespace qm::menus {
class Menu;
class MenuItem;
}  // namespace qm::menus

namespace qm::gtk {

// Shows the core's menu model as the application's menu bar: a GMenu with one action per item,
// whose state, presence and enabled flag mirror the item, and the key equivalents as shortcuts
// of the windows. It decides nothing: choosing an item has the item activate itself.
class NativeMenuBar {
  public:
    NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu);
    ~NativeMenuBar();
    NativeMenuBar(const NativeMenuBar&) = delete;
    NativeMenuBar& operator=(const NativeMenuBar&) = delete;

    // Asks every item again whether it is enabled. The application calls it whenever what the
    // standard actions act on changes: a window comes, goes, is shown or comes to the front.
    void validate();

    // Gives a window of the application the key equivalents.
    void attachTo(GtkWindow* window);
    // The window is going: the menu bar lets go of it.
    void detach(GtkWindow* window);

  private:
    struct Entry {
        std::shared_ptr<menus::MenuItem> item;
        GObjectRef<GSimpleAction> gAction;
        std::string accelerator;  // GTK's syntax; empty without a key equivalent
        int observer = -1;
        bool inActionMap = false;
    };
    struct AttachedWindow {
        GObjectRef<GtkWindow> window;
        SignalConnection mapped;
    };

    void addEntries(const menus::Menu& menu);
    Entry& makeAction(const std::shared_ptr<menus::MenuItem>& item);
    // Brings the action up to date with its item: its mark, whether it is there, and whether
    // it is enabled.
    void show(Entry& entry);
    bool enabled(const Entry& entry) const;
    // Validates, then has the item activate itself; false when the item is disabled.
    bool perform(Entry& entry);
    GObjectRef<GMenu> render(const menus::Menu& menu) const;

    GtkApplication* application_;
    std::shared_ptr<menus::Menu> mainMenu_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<const menus::MenuItem*, Entry*> byItem_;
    std::vector<SignalConnection> activations_;
    std::vector<AttachedWindow> windows_;
    // The windows' shortcuts live in the windows and may outlast this menu bar; they check this
    // before coming back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qm::gtk
