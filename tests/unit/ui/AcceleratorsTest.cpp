/*
 * Checks how a menu key and its modifier mask become the accelerator text GTK reads.
 */
#include <gtest/gtest.h>

#include "menus/MenuItem.h"
#include "ui/gtk/Accelerators.h"

namespace qm::gtk {
namespace {

using namespace menus;

TEST(Accelerators, CommandIsControlOptionIsAltShiftIsShift) {
    // Modifiers come out in a fixed order, Shift before Control and Control before Alt. An empty
    // key gives empty text even with a modifier set.
    struct Case {
        const char* key;
        unsigned mask;
        const char* accelerator;
    } cases[] = {
        {"n", ModifierCommand, "<Control>n"},
        {"z", ModifierShift | ModifierCommand, "<Shift><Control>z"},
        {"h", ModifierOption | ModifierCommand, "<Control><Alt>h"},
        {"", ModifierCommand, ""},
        {"x", 0, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acceleratorFor(c.key, c.mask), c.accelerator) << c.key << " " << c.mask;
    }
}

}  // namespace
}  // namespace qm::gtk
