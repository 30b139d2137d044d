#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"
#include "menus/ToolkitKeys.h"

namespace qm::menus {

// One of the game's own items, as the game folder's menus.json describes it.
struct GameItem {
    enum class Kind {
        Command,  // sends its command
        Toggle,   // flips its mark, then sends its command with the new state
        Group,    // choices of which exactly one is marked; sends the command with its place
        Submenu,  // a title over items of its own
        Separator,
    };
    Kind kind = Kind::Separator;
    // English; "{name}" in it stands for the game's name.
    std::string title;
    std::string command;
    KeyEquivalent key;  // an empty key for none
    bool on = false;    // a toggle's first state
    // A submenu's items, or a group's choices (each a command item: its title and key).
    std::vector<GameItem> items;
    std::size_t chosen = 0;  // a group's first choice
};

// The items of one menu: one the shell has too (File, Options, View, Help), or one of the
// game's own.
struct GameMenu {
    std::string title;
    bool own = false;
    std::vector<GameItem> items;
};

struct GameMenuBar {
    // The shell's menus in the order the file gives them, then the game's own.
    std::vector<GameMenu> menus;
    // The items for one of the shell's menus; null when the game adds none.
    const GameMenu* shellMenu(std::string_view title) const;
};

// Reads a game's menus.json. Every rule a game folder's check applies at configure time holds
// here too, so a file changed after the build can't give the menu bar two items on one key or
// a command the page can't be told about. A broken file gives one line that names the item and
// the rule.
class GameMenus {
  public:
    // A game's menus are a few kilobytes.
    static constexpr std::size_t maxBytes = 1024 * 1024;
    static constexpr std::array<std::string_view, 4> shellMenus = {"File", "Options", "View",
                                                                   "Help"};

    // `shellKeys`: the keys the shell's own items answer, which no game item may take.
    static Result<GameMenuBar> parse(std::string_view text,
                                     const std::vector<KeyEquivalent>& shellKeys);
    // The file at `path`; its failures begin with the path.
    static Result<GameMenuBar> load(const std::string& path,
                                    const std::vector<KeyEquivalent>& shellKeys);

    // "Ctrl+Shift+S" as the model records it ("s", Shift and Command); "F5" has no modifier.
    // Ctrl is the desktop's command key; a letter or digit needs it, so the page keeps its
    // typing. Absent for anything else.
    static std::optional<KeyEquivalent> parseKey(std::string_view text);
    // The same key written as menus.json writes it.
    static std::string keyText(const KeyEquivalent& key);
};

}  // namespace qm::menus
