#pragma once

#include <string>

namespace qm::gtk {

// A menu item's key equivalent as a GTK accelerator: Command is Control, Option is Alt,
// Shift is Shift ("n" with Command gives "<Control>n"). Empty without a key.
std::string acceleratorFor(const std::string& keyEquivalent, unsigned modifierMask);

}  // namespace qm::gtk
