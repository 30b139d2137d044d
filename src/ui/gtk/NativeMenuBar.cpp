#include "ui/gtk/NativeMenuBar.h"

#include "menus/ActionItem.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "menus/MenuTarget.h"
#include "ui/gtk/Accelerators.h"
#include "ui/gtk/StandardActions.h"

namespace qm::gtk {

namespace {

using menus::ControlState;

std::string prefixed(const std::string& action) {
    return "app." + action;
}

}  // namespace

NativeMenuBar::NativeMenuBar(GtkApplication* application, std::shared_ptr<menus::Menu> mainMenu,
                             StandardActions& standardActions)
    : application_(application), mainMenu_(std::move(mainMenu)), standardActions_(standardActions) {
    addActions(*mainMenu_);
    rebuild();
    validate();
}

NativeMenuBar::~NativeMenuBar() {
    for (const auto& entry : entries_) {
        entry->item->removeObserver(entry->observer);
        g_signal_handlers_disconnect_by_data(entry->gAction, this);
        g_action_map_remove_action(G_ACTION_MAP(application_), entry->action.c_str());
        g_object_unref(entry->gAction);
    }
}

void NativeMenuBar::addActions(const menus::Menu& menu) {
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            continue;
        }
        if (item->submenu()) {
            addActions(*item->submenu());
        }
        if (!item->action().empty()) {
            addEntry(item);
        }
    }
}

void NativeMenuBar::addEntry(const std::shared_ptr<menus::MenuItem>& item) {
    auto entry = std::make_unique<Entry>();
    entry->item = item;
    std::string name = "menu-" + std::to_string(entries_.size());
    auto* actionItem = dynamic_cast<menus::ActionItem*>(item.get());
    const auto* group = actionItem != nullptr ? &actionItem->radioGroup() : nullptr;
    if (group != nullptr && !group->empty()) {
        // A radio group is one action whose state names the member that is on.
        auto first = group->front().lock();
        auto known = radioActions_.find(first.get());
        if (known == radioActions_.end()) {
            known = radioActions_.emplace(first.get(), name).first;
            GSimpleAction* shared = g_simple_action_new_stateful(
                name.c_str(), G_VARIANT_TYPE_STRING, g_variant_new_string(""));
            g_signal_connect(shared, "activate", G_CALLBACK(onActivate), this);
            g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(shared));
            entry->gAction = shared;
        } else {
            entry->gAction = G_SIMPLE_ACTION(g_object_ref(
                g_action_map_lookup_action(G_ACTION_MAP(application_), known->second.c_str())));
        }
        entry->action = known->second;
        for (std::size_t i = 0; i < group->size(); ++i) {
            if ((*group)[i].lock() == item) {
                entry->target = std::to_string(i);
            }
        }
    } else {
        entry->action = name;
        entry->gAction =
            item->showsState()
                ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE))
                : g_simple_action_new(name.c_str(), nullptr);
        g_signal_connect(entry->gAction, "activate", G_CALLBACK(onActivate), this);
        g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(entry->gAction));
    }

    std::string accelerator =
        acceleratorFor(item->keyEquivalent(), item->keyEquivalentModifierMask());
    if (!accelerator.empty()) {
        std::string detailed = prefixed(entry->action);
        if (!entry->target.empty()) {
            detailed += "::" + entry->target;
        }
        const char* accelerators[] = {accelerator.c_str(), nullptr};
        gtk_application_set_accels_for_action(application_, detailed.c_str(), accelerators);
    }

    Entry* raw = entry.get();
    entry->observer =
        item->addObserver([this, raw, hidden = item->isHidden()](menus::MenuItem& changed) mutable {
            if (changed.isHidden() != hidden) {
                hidden = changed.isHidden();
                rebuild();
            }
            showState(*raw);
            g_simple_action_set_enabled(raw->gAction, enabled(*raw));
        });
    showState(*raw);
    byItem_[item.get()] = raw;
    entries_.push_back(std::move(entry));
}

void NativeMenuBar::showState(Entry& entry) {
    if (!entry.item->showsState()) {
        return;
    }
    if (entry.target.empty()) {
        g_simple_action_set_state(entry.gAction,
                                  g_variant_new_boolean(entry.item->state() == ControlState::On));
    } else if (entry.item->state() == ControlState::On) {
        g_simple_action_set_state(entry.gAction, g_variant_new_string(entry.target.c_str()));
    }
}

bool NativeMenuBar::enabled(const Entry& entry) const {
    if (auto target = entry.item->target()) {
        return target->validateMenuItem(*entry.item);
    }
    return standardActions_.canPerform(entry.item->action());
}

void NativeMenuBar::validate() {
    for (const auto& entry : entries_) {
        g_simple_action_set_enabled(entry->gAction, enabled(*entry));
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
        if (entry.target.empty()) {
            g_menu_item_set_detailed_action(menuItem.get(), prefixed(entry.action).c_str());
        } else {
            g_menu_item_set_action_and_target_value(menuItem.get(), prefixed(entry.action).c_str(),
                                                    g_variant_new_string(entry.target.c_str()));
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
}

NativeMenuBar::Entry* NativeMenuBar::entryFor(const std::string& action,
                                              const std::string& target) {
    for (const auto& entry : entries_) {
        if (entry->action == action && entry->target == target) {
            return entry.get();
        }
    }
    return nullptr;
}

void NativeMenuBar::onActivate(GSimpleAction* action, GVariant* parameter, gpointer data) {
    auto* self = static_cast<NativeMenuBar*>(data);
    std::string target =
        parameter != nullptr && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)
            ? g_variant_get_string(parameter, nullptr)
            : "";
    Entry* entry = self->entryFor(g_action_get_name(G_ACTION(action)), target);
    if (entry == nullptr || !self->enabled(*entry)) {
        return;
    }
    // Held: the item must outlive its own action even if the menu changes meanwhile.
    std::shared_ptr<menus::MenuItem> item = entry->item;
    if (auto destination = item->target()) {
        destination->performAction(item->action(), *item);
    } else {
        self->standardActions_.perform(item->action());
    }
    self->validate();
}

}  // namespace qm::gtk
