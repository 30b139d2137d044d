#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"

namespace qm::menus {
class Menu;
class MenuItem;
class RadioGroup;
}  // namespace qm::menus

namespace qm::gtk {

class StandardActions;

// Shows the core's menu model as the application's menu bar: a GMenu with one action per item,
// check marks and each radio group as action states, and the key equivalents as shortcuts of
// the windows. It decides nothing: choosing an item sends its action to the item's target, or to
// the standard actions when it has none. Whether an item is enabled is asked again each time a
// menu opens and before each key equivalent is performed, so it is never stale.
class NativeMenuBar {
  public:
    NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu,
                  StandardActions& standardActions);
    ~NativeMenuBar();
    NativeMenuBar(const NativeMenuBar&) = delete;
    NativeMenuBar& operator=(const NativeMenuBar&) = delete;

    // Asks every item again whether it is enabled.
    void validate();

    // Gives a window of the application the key equivalents, and validates whenever one of its
    // menus opens.
    void attachTo(GtkWindow* window);
    // The window is going: the menu bar lets go of it.
    void detach(GtkWindow* window);

  private:
    struct Entry {
        std::shared_ptr<menus::MenuItem> item;
        std::string action;  // without the "app." prefix
        // The member's index when the item is one of a radio group's.
        std::optional<std::size_t> radioIndex;
        GObjectRef<GSimpleAction> gAction;
        std::string accelerator;  // GTK's syntax; empty without a key equivalent
        int observer = -1;
    };
    struct AttachedWindow {
        GObjectRef<GtkWindow> window;
        SignalConnection shown;
        std::vector<SignalConnection> menuOpenings;
    };

    void addEntries(const menus::Menu& menu);
    // The three steps of one item: its action, its key, and keeping it shown as it changes.
    Entry& makeAction(const std::shared_ptr<menus::MenuItem>& item);
    void bindAccelerator(Entry& entry);
    void observe(Entry& entry);

    void showState(Entry& entry);
    bool enabled(const Entry& entry) const;
    // Validates, then sends the item's action; false when the item is disabled.
    bool perform(Entry& entry);
    Entry* entryOf(const menus::MenuItem* item);

    GObjectRef<GMenu> render(const menus::Menu& menu) const;
    void rebuild();
    void watchMenuOpenings(AttachedWindow& attached);

    GtkApplication* application_;
    std::shared_ptr<menus::Menu> mainMenu_;
    StandardActions& standardActions_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<const menus::MenuItem*, Entry*> byItem_;
    std::map<const menus::RadioGroup*, GObjectRef<GSimpleAction>> radioActions_;
    std::vector<SignalConnection> activations_;
    std::vector<AttachedWindow> windows_;
    // The windows' shortcuts live in the windows and may outlast this menu bar; they check this
    // before coming back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qm::gtk
