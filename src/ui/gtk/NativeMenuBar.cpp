#include "ui/gtk/NativeMenuBar.h"

#include <charconv>
#include <string>
#include <string_view>

#include "menus/ActionItem.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "menus/MenuTarget.h"
#include "menus/RadioGroup.h"
#include "menus/StandardAction.h"
#include "ui/gtk/Accelerators.h"
#include "ui/gtk/StandardActions.h"
#include "ui/gtk/WindowShortcuts.h"

namespace qm::gtk {

namespace {

using menus::ControlState;

std::string prefixed(const std::string& action) {
    return "app." + action;
}

// The menu bar GtkApplicationWindow shows, found among the window's own children.
GtkWidget* menuBarOf(GtkWidget* widget, int depth = 0) {
    if (GTK_IS_POPOVER_MENU_BAR(widget)) {
        return widget;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr && depth < 3;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = menuBarOf(child, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

NativeMenuBar::NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu,
                             StandardActions& standardActions)
    : application_(application), mainMenu_(std::move(mainMenu)), standardActions_(standardActions) {
    addEntries(*mainMenu_);
    rebuild();
    validate();
}

NativeMenuBar::~NativeMenuBar() {
    alive_.reset();
    activations_.clear();
    for (const auto& entry : entries_) {
        entry->item->removeObserver(entry->observer);
        g_action_map_remove_action(G_ACTION_MAP(application_), entry->action.c_str());
    }
}

void NativeMenuBar::addEntries(const menus::Menu& menu) {
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            continue;
        }
        if (item->submenu()) {
            addEntries(*item->submenu());
        }
        if (!item->action().empty()) {
            Entry& entry = makeAction(item);
            bindAccelerator(entry);
            observe(entry);
        }
    }
}

NativeMenuBar::Entry& NativeMenuBar::makeAction(const std::shared_ptr<menus::MenuItem>& item) {
    auto entry = std::make_unique<Entry>();
    entry->item = item;
    std::string name = "menu-" + std::to_string(entries_.size());
    auto* actionItem = dynamic_cast<menus::ActionItem*>(item.get());
    if (actionItem != nullptr && actionItem->radioGroup()) {
        // A radio group is one action whose state names the member that is on.
        const menus::RadioGroup* group = actionItem->radioGroup().get();
        GObjectRef<GSimpleAction>& shared = radioActions_[group];
        if (!shared) {
            shared = GObjectRef<GSimpleAction>::adopt(g_simple_action_new_stateful(
                name.c_str(), G_VARIANT_TYPE_STRING, g_variant_new_string("")));
            activations_.push_back(connect<void(GSimpleAction*, GVariant*)>(
                shared.get(), "activate", [this, group](GSimpleAction*, GVariant* parameter) {
                    if (parameter == nullptr ||
                        !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) {
                        return;
                    }
                    // The parameter may come from anywhere on the session bus, which GTK
                    // exports the application's actions to: read it without trusting it.
                    std::string_view text = g_variant_get_string(parameter, nullptr);
                    std::size_t index = 0;
                    auto [end, error] =
                        std::from_chars(text.data(), text.data() + text.size(), index);
                    if (error != std::errc{} || end != text.data() + text.size()) {
                        return;
                    }
                    if (Entry* member = entryOf(group->member(index).get())) {
                        perform(*member);
                    }
                }));
            g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(shared.get()));
        }
        entry->gAction = shared;
        entry->radioIndex = actionItem->radioIndex();
    } else {
        entry->gAction = GObjectRef<GSimpleAction>::adopt(
            item->showsState()
                ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE))
                : g_simple_action_new(name.c_str(), nullptr));
        Entry* raw = entry.get();
        activations_.push_back(connect<void(GSimpleAction*, GVariant*)>(
            entry->gAction.get(), "activate",
            [this, raw](GSimpleAction*, GVariant*) { perform(*raw); }));
        g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(entry->gAction.get()));
    }
    entry->action = g_action_get_name(G_ACTION(entry->gAction.get()));
    byItem_[item.get()] = entry.get();
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

void NativeMenuBar::bindAccelerator(Entry& entry) {
    // Shown in the menu here, and made a shortcut of each window when it is attached.
    entry.accelerator =
        acceleratorFor(entry.item->keyEquivalent(), entry.item->keyEquivalentModifierMask());
}

void NativeMenuBar::observe(Entry& entry) {
    Entry* raw = &entry;
    entry.observer = entry.item->addObserver(
        [this, raw, hidden = entry.item->isHidden()](menus::MenuItem& changed) mutable {
            if (changed.isHidden() != hidden) {
                hidden = changed.isHidden();
                rebuild();
            }
            showState(*raw);
            g_simple_action_set_enabled(raw->gAction.get(), enabled(*raw));
        });
    showState(entry);
}

void NativeMenuBar::showState(Entry& entry) {
    if (!entry.item->showsState()) {
        return;
    }
    if (!entry.radioIndex) {
        g_simple_action_set_state(entry.gAction.get(),
                                  g_variant_new_boolean(entry.item->state() == ControlState::On));
    } else if (entry.item->state() == ControlState::On) {
        g_simple_action_set_state(entry.gAction.get(),
                                  g_variant_new_string(std::to_string(*entry.radioIndex).c_str()));
    }
}

bool NativeMenuBar::enabled(const Entry& entry) const {
    if (auto target = entry.item->target()) {
        return target->validateMenuItem(*entry.item);
    }
    auto standard = menus::StandardActions::forSelector(entry.item->action());
    return standard && standardActions_.canPerform(*standard);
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
    if (auto destination = item->target()) {
        destination->performAction(item->action(), *item);
    } else if (auto standard = menus::StandardActions::forSelector(item->action())) {
        standardActions_.perform(*standard);
    }
    validate();
    return true;
}

NativeMenuBar::Entry* NativeMenuBar::entryOf(const menus::MenuItem* item) {
    auto found = byItem_.find(item);
    return found != byItem_.end() ? found->second : nullptr;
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
    WindowShortcuts::add(window, shortcuts, alive_);
    // GTK opens its own inspector on these keys where the user's GTK settings allow it, as
    // Debian's do by default. A player has no use for it, so unless a menu item claims the key
    // (the developer's "Web Inspector"), it does nothing.
    std::vector<WindowShortcuts::Shortcut> unclaimed;
    for (const char* key : {"<Shift><Control>i", "<Shift><Control>d"}) {
        bool claimed = false;
        for (const auto& entry : entries_) {
            claimed = claimed || entry->accelerator == key;
        }
        if (!claimed) {
            unclaimed.push_back({key, [] { return true; }});
        }
    }
    WindowShortcuts::add(window, unclaimed, alive_);

    windows_.push_back({GObjectRef<GtkWindow>::retain(window), {}, {}});
    AttachedWindow& attached = windows_.back();
    // The window makes its menu bar when it is shown, so the menus are found then.
    attached.shown =
        connect<void(GtkWidget*)>(GTK_WIDGET(window), "map", [this, window](GtkWidget*) {
            for (AttachedWindow& each : windows_) {
                if (each.window.get() == window) {
                    watchMenuOpenings(each);
                }
            }
        });
    watchMenuOpenings(attached);
    validate();
}

void NativeMenuBar::detach(GtkWindow* window) {
    std::erase_if(windows_, [window](const AttachedWindow& attached) {
        return attached.window.get() == window;
    });
}

void NativeMenuBar::watchMenuOpenings(AttachedWindow& attached) {
    attached.menuOpenings.clear();
    GtkWidget* bar = menuBarOf(GTK_WIDGET(attached.window.get()));
    if (bar == nullptr) {
        return;
    }
    // Each title of the bar holds its menu as a popover; one turning visible is a menu opening.
    for (GtkWidget* title = gtk_widget_get_first_child(bar); title != nullptr;
         title = gtk_widget_get_next_sibling(title)) {
        for (GtkWidget* child = gtk_widget_get_first_child(title); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            if (GTK_IS_POPOVER(child)) {
                attached.menuOpenings.push_back(connect<void(GObject*, GParamSpec*)>(
                    G_OBJECT(child), "notify::visible", [this](GObject* popover, GParamSpec*) {
                        if (gtk_widget_get_visible(GTK_WIDGET(popover))) {
                            validate();
                        }
                    }));
            }
        }
    }
}

GObjectRef<GMenu> NativeMenuBar::render(const menus::Menu& menu) const {
    auto rendered = GObjectRef<GMenu>::adopt(g_menu_new());
    // Separators become section breaks; hidden items are left out, so a section may hold
    // fewer items but the breaks stay where the model has them.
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
        if (item->isHidden()) {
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
        auto menuItem =
            GObjectRef<GMenuItem>::adopt(g_menu_item_new(item->title().c_str(), nullptr));
        if (!entry.radioIndex) {
            g_menu_item_set_detailed_action(menuItem.get(), prefixed(entry.action).c_str());
        } else {
            g_menu_item_set_action_and_target_value(
                menuItem.get(), prefixed(entry.action).c_str(),
                g_variant_new_string(std::to_string(*entry.radioIndex).c_str()));
        }
        if (!entry.accelerator.empty()) {
            g_menu_item_set_attribute(menuItem.get(), "accel", "s", entry.accelerator.c_str());
        }
        g_menu_append_item(section.get(), menuItem.get());
    }
    close();
    return rendered;
}

void NativeMenuBar::rebuild() {
    auto bar = GObjectRef<GMenu>::adopt(g_menu_new());
    for (const auto& holder : mainMenu_->items()) {
        if (holder->submenu() && !holder->isHidden()) {
            auto menu = render(*holder->submenu());
            g_menu_append_submenu(bar.get(), holder->title().c_str(), G_MENU_MODEL(menu.get()));
        }
    }
    gtk_application_set_menubar(application_, G_MENU_MODEL(bar.get()));
    // The windows' bars made their menus anew.
    for (AttachedWindow& attached : windows_) {
        watchMenuOpenings(attached);
    }
}

}  // namespace qm::gtk
