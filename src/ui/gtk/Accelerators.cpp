/*
 * Writes modifier bits as GTK prefixes in a fixed order, then the key: Command and Shift with "n"
 * give "<Shift><Control>n".
 */
#include "ui/gtk/Accelerators.h"

#include "menus/MenuItem.h"

namespace qm::gtk {

std::string acceleratorFor(const std::string& keyEquivalent, unsigned modifierMask) {
    // Modifiers without a key make no accelerator.
    if (keyEquivalent.empty()) {
        return {};
    }
    std::string accelerator;
    if ((modifierMask & menus::ModifierShift) != 0) {
        accelerator += "<Shift>";
    }
    if ((modifierMask & menus::ModifierCommand) != 0) {
        accelerator += "<Control>";
    }
    if ((modifierMask & menus::ModifierOption) != 0) {
        accelerator += "<Alt>";
    }
    return accelerator + keyEquivalent;
}

}  // namespace qm::gtk
