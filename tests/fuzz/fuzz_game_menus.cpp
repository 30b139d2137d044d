// A game's menus.json is a file of the installed application folder, which anyone who can write
// there (or a studio's mistake) controls: any bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "menus/GameMenus.h"
#include "menus/Menus.h"

namespace {

using qm::fuzz::require;
using qm::menus::GameItem;
using qm::menus::GameMenus;

}  // namespace

// Feeds the raw input to the menu parser and checks whichever outcome comes back. A refusal must
// carry a non-empty UTF-8 message, and the run ends there. An accepted bar is walked menu by menu,
// depth first, with one list of keys shared by the whole walk.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto shellKeys = qm::menus::Menus::shellKeys();
    auto bar = GameMenus::parse(text, shellKeys);
    if (!bar) {
        require(!bar.error().empty(), "a refused file says nothing");
        require(qm::text::isValidUtf8(bar.error()), "the refusal is not UTF-8");
        return 0;
    }
    // What the menu bar is built from keeps every rule.
    std::vector<qm::menus::KeyEquivalent> keys;
    // A std::function rather than auto, so that the lambda can call itself for nested items; keys
    // outlives each call, so a repeat in another menu or submenu is caught.
    std::function<void(const std::vector<GameItem>&)> check = [&](const auto& items) {
        for (const GameItem& item : items) {
            if (!item.key.key.empty()) {
                for (const auto& other : keys) {
                    require(!(other == item.key), "a key taken twice");
                }
                for (const auto& kept : shellKeys) {
                    require(!(kept == item.key), "a key the shell keeps");
                }
                require(GameMenus::parseKey(GameMenus::keyText(item.key)) == item.key,
                        "a key that does not read back");
                // Added only after the comparisons above, or the item would clash with itself.
                keys.push_back(item.key);
            }
            if (item.kind == GameItem::Kind::Group) {
                // An empty group fails too: no index is below 0.
                require(item.chosen < item.items.size(), "a group's choice outside it");
            }
            if (item.kind != GameItem::Kind::Separator && item.kind != GameItem::Kind::Group) {
                // Blanks and tabs alone, such as " \t", count as empty.
                require(item.title.find_first_not_of(" \t") != std::string::npos, "an empty title");
            }
            check(item.items);
        }
    };
    for (const auto& menu : bar->menus) {
        check(menu.items);
    }
    return 0;
}
