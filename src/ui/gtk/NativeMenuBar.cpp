#include "ui/gtk/NativeMenuBar.h"

#include <string>

#include "menus/ActionItem.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "menus/ToolkitKeys.h"
#include "ui/gtk/Accelerators.h"
#include "ui/gtk/MenuBarNames.h"
#include "ui/gtk/WindowShortcuts.h"

namespace qm::gtk {

namespace {

using menus::ControlState;

// A radio member's action has a text state, and GTK draws the member as chosen when that state
// equals the member's target.
constexpr const char* chosen = "on";
constexpr const char* notChosen = "off";

// GTK opens its own inspector on these keys where the user's settings allow it, as Debian's do
// by default.
const std::vector<menus::KeyEquivalent> gtkInspectorKeys = {
    {"i", menus::ModifierShift | menus::ModifierCommand},
    {"d", menus::ModifierShift | menus::ModifierCommand},
};

bool isRadioMember(const menus::MenuItem& item) {
    auto* action = dynamic_cast<const menus::ActionItem*>(&item);
    return action != nullptr && action->radioGroup() != nullptr;
}

}  // namespace

NativeMenuBar::NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu)
    : application_(application), mainMenu_(std::move(mainMenu)) {
    addEntries(*mainMenu_);
    auto bar = GObjectRef<GMenu>::adopt(g_menu_new());
    for (const auto& holder : mainMenu_->items()) {
        if (holder->submenu()) {
            auto menu = render(*holder->submenu());
            g_menu_append_submenu(bar.get(), holder->title().c_str(), G_MENU_MODEL(menu.get()));
        }
    }
    gtk_application_set_menubar(application_, G_MENU_MODEL(bar.get()));
}

NativeMenuBar::~NativeMenuBar() {
    alive_.reset();
    activations_.clear();
    for (const auto& entry : entries_) {
        entry->item->removeObserver(entry->observer);
        if (entry->inActionMap) {
            g_action_map_remove_action(G_ACTION_MAP(application_),
                                       g_action_get_name(G_ACTION(entry->gAction.get())));
        }
    }
}

void NativeMenuBar::addEntries(const menus::Menu& menu) {
    for (const auto& item : menu.items()) {
        if (item->submenu()) {
            addEntries(*item->submenu());
        } else if (!item->isSeparator() && item->activates()) {
            Entry& entry = makeAction(item);
            Entry* raw = &entry;
            entry.observer = item->addObserver([this, raw](menus::MenuItem&) { show(*raw); });
            show(entry);
        }
    }
}

NativeMenuBar::Entry& NativeMenuBar::makeAction(const std::shared_ptr<menus::MenuItem>& item) {
    auto entry = std::make_unique<Entry>();
    entry->item = item;
    std::string name = "menu-" + std::to_string(entries_.size());
    if (isRadioMember(*item)) {
        entry->gAction = GObjectRef<GSimpleAction>::adopt(g_simple_action_new_stateful(
            name.c_str(), G_VARIANT_TYPE_STRING, g_variant_new_string(notChosen)));
    } else if (item->showsState()) {
        entry->gAction = GObjectRef<GSimpleAction>::adopt(
            g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE)));
    } else {
        entry->gAction =
            GObjectRef<GSimpleAction>::adopt(g_simple_action_new(name.c_str(), nullptr));
    }
    // The action stands for its item alone, so whatever parameter comes with an activation
    // (GTK exports the actions on the session bus) plays no part.
    Entry* raw = entry.get();
    activations_.push_back(connect<void(GSimpleAction*, GVariant*)>(
        entry->gAction.get(), "activate",
        [this, raw](GSimpleAction*, GVariant*) { perform(*raw); }));
    entry->accelerator = acceleratorFor(item->keyEquivalent(), item->keyEquivalentModifierMask());
    byItem_[item.get()] = entry.get();
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

void NativeMenuBar::show(Entry& entry) {
    const menus::MenuItem& item = *entry.item;
    GSimpleAction* action = entry.gAction.get();
    if (isRadioMember(item)) {
        g_simple_action_set_state(
            action, g_variant_new_string(item.state() == ControlState::On ? chosen : notChosen));
    } else if (item.showsState()) {
        g_simple_action_set_state(action, g_variant_new_boolean(item.state() == ControlState::On));
    }
    // A hidden item's action leaves the application's actions, and its line in the menu, which
    // is hidden while its action is missing, goes with it. Its key equivalent still works.
    bool wanted = !item.isHidden();
    if (wanted != entry.inActionMap) {
        if (wanted) {
            g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
        } else {
            g_action_map_remove_action(G_ACTION_MAP(application_),
                                       g_action_get_name(G_ACTION(action)));
        }
        entry.inActionMap = wanted;
    }
    g_simple_action_set_enabled(action, enabled(entry));
}

bool NativeMenuBar::enabled(const Entry& entry) const {
    return entry.item->isEnabled();
}

void NativeMenuBar::validate() {
    for (const auto& entry : entries_) {
        g_simple_action_set_enabled(entry->gAction.get(), enabled(*entry));
    }
}

bool NativeMenuBar::perform(Entry& entry) {
    validate();
    if (!enabled(entry)) {
        return false;
    }
    // Held: the item must outlive its own action even if the menu changes meanwhile.
    std::shared_ptr<menus::MenuItem> item = entry.item;
    item->activate();
    validate();
    return true;
}

void NativeMenuBar::attachTo(GtkWindow* window) {
    for (const AttachedWindow& attached : windows_) {
        if (attached.window.get() == window) {
            return;
        }
    }
    // Each key equivalent validates its item before it is performed: an item enabled or
    // disabled since the menu was last shown answers as it is now. A disabled item's key goes on
    // to the page, as it would without the menu.
    std::vector<WindowShortcuts::Shortcut> shortcuts;
    for (const auto& entry : entries_) {
        if (!entry->accelerator.empty()) {
            Entry* raw = entry.get();
            shortcuts.push_back({entry->accelerator, [this, raw] { return perform(*raw); }});
        }
    }
    for (const menus::KeyEquivalent& key :
         menus::ToolkitKeys::toSwallow(*mainMenu_, gtkInspectorKeys)) {
        shortcuts.push_back({acceleratorFor(key.key, key.mask), [] { return true; }});
    }
    WindowShortcuts::add(window, shortcuts, alive_);

    // GTK 4 tells nobody that a menu of the bar opens: GtkPopoverMenuBar has no such signal, and
    // its menus honour no "submenu-action". So the enabled flags never wait for a menu to open:
    // they follow what they depend on. The window's content is in place once it is shown, and the
    // application validates when windows come, go and change places.
    windows_.push_back(
        {GObjectRef<GtkWindow>::retain(window),
         connect<void(GtkWidget*)>(GTK_WIDGET(window), "map", [this, window](GtkWidget*) {
             validate();
             MenuBarNames::apply(window);
         })});
    validate();
}

void NativeMenuBar::detach(GtkWindow* window) {
    std::erase_if(windows_, [window](const AttachedWindow& attached) {
        return attached.window.get() == window;
    });
}

GObjectRef<GMenu> NativeMenuBar::render(const menus::Menu& menu) const {
    auto rendered = GObjectRef<GMenu>::adopt(g_menu_new());
    // Separators become section breaks; an empty section is left out.
    auto section = GObjectRef<GMenu>::adopt(g_menu_new());
    auto close = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
            g_menu_append_section(rendered.get(), nullptr, G_MENU_MODEL(section.get()));
        }
        section = GObjectRef<GMenu>::adopt(g_menu_new());
    };
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            close();
            continue;
        }
        if (item->submenu()) {
            auto submenu = render(*item->submenu());
            g_menu_append_submenu(section.get(), item->title().c_str(),
                                  G_MENU_MODEL(submenu.get()));
            continue;
        }
        auto found = byItem_.find(item.get());
        if (found == byItem_.end()) {
            continue;
        }
        const Entry& entry = *found->second;
        std::string action = "app." + std::string(g_action_get_name(G_ACTION(entry.gAction.get())));
        auto menuItem =
            GObjectRef<GMenuItem>::adopt(g_menu_item_new(item->title().c_str(), nullptr));
        if (isRadioMember(*item)) {
            g_menu_item_set_action_and_target_value(menuItem.get(), action.c_str(),
                                                    g_variant_new_string(chosen));
        } else {
            g_menu_item_set_detailed_action(menuItem.get(), action.c_str());
        }
        g_menu_item_set_attribute(menuItem.get(), "hidden-when", "s", "action-missing");
        if (!entry.accelerator.empty()) {
            g_menu_item_set_attribute(menuItem.get(), "accel", "s", entry.accelerator.c_str());
        }
        g_menu_append_item(section.get(), menuItem.get());
    }
    close();
    return rendered;
}

}  // namespace qm::gtk
