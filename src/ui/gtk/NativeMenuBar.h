#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/GObjectRef.h"

namespace qm::menus {
class ActionItem;
class Menu;
class MenuItem;
}  // namespace qm::menus

namespace qm::gtk {

class StandardActions;

// Shows the core's menu model as the application's menu bar: a GMenu with one action per
// item, check marks and the radio group as action states, and the key equivalents as
// accelerators. It decides nothing: choosing an item sends its action to the item's target,
// or to the standard actions when it has none.
class NativeMenuBar {
  public:
    NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu,
                  StandardActions& standardActions);
    ~NativeMenuBar();
    NativeMenuBar(const NativeMenuBar&) = delete;
    NativeMenuBar& operator=(const NativeMenuBar&) = delete;

    // Asks every item again whether it is enabled.
    void validate();

  private:
    struct Entry {
        std::shared_ptr<menus::MenuItem> item;
        std::string action;  // without the "app." prefix
        std::string target;  // the parameter of a radio group member, else empty
        GSimpleAction* gAction = nullptr;
        int observer = -1;
    };

    void addActions(const menus::Menu& menu);
    void addEntry(const std::shared_ptr<menus::MenuItem>& item);
    GObjectRef<GMenu> render(const menus::Menu& menu) const;
    void rebuild();
    void showState(Entry& entry);
    bool enabled(const Entry& entry) const;
    Entry* entryFor(const std::string& action, const std::string& target);
    static void onActivate(GSimpleAction* action, GVariant* parameter, gpointer self);

    GtkApplication* application_;
    std::shared_ptr<menus::Menu> mainMenu_;
    StandardActions& standardActions_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<const menus::MenuItem*, Entry*> byItem_;
    std::map<const menus::ActionItem*, std::string> radioActions_;
};

}  // namespace qm::gtk
