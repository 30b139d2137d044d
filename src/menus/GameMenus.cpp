/*
 * Turns the JSON text of a game's menus into a menu bar, or into a failure for the first rule
 * found broken. Loading reads the file and hands its text to parsing, which checks the outer
 * object and then gives the menus in order to one Reader. The Reader works down from a menu to its
 * items, submenus and choices, filling the caller's structures; a failure goes straight back up
 * and the half-built bar is dropped. That one Reader serves the whole bar, so keys and menu titles
 * are compared across menus.
 */
#include "menus/GameMenus.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "common/JsonText.h"
#include "common/TextFile.h"
#include "menus/MenuItem.h"

namespace qm::menus {

namespace {

using nlohmann::json;

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Lower-case words joined by hyphens, as every command the page receives is named.
bool isCommandName(std::string_view name) {
    if (name.empty() || !isLower(name.front()) || name.back() == '-') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // The first character is known to be a letter here, so name[i - 1] is not reached at i =
        // 0. "new--game" fails at its second hyphen.
        bool hyphen = c == '-' && name[i - 1] != '-';
        if (!isLower(c) && !isDigit(c) && !hyphen) {
            return false;
        }
    }
    return true;
}

// A title is one line of text that shows something.
std::optional<std::string> titleProblem(std::string_view title) {
    if (title.find_first_not_of(" \t") == std::string_view::npos) {
        return "the title is empty";
    }
    // Read as unsigned, so the bytes of UTF-8 letters (0x80 and up) don't turn negative and pass
    // for control characters. A tab beside other text is refused here too.
    for (unsigned char c : title) {
        if (c < 0x20 || c == 0x7f) {
            return "the title holds a line break or another control character";
        }
    }
    return std::nullopt;
}

std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// Carries what must stay unique while the menus are read. Its checking methods return nothing on
// success and write their result through a reference. After a failure that result may be half
// filled, so a caller passes the failure on at once and leaves the result unused.
struct Reader {
    // Borrowed: the caller's list must outlive the Reader.
    const std::vector<KeyEquivalent>& shellKeys;
    // Each key taken so far, and the item that took it.
    std::vector<std::pair<KeyEquivalent, std::string>> taken;
    // The titles of the menus read so far.
    std::set<std::string> described;

    // Where a failure is: the menu and the items above, "File › Difficulty › "Moron"".
    static std::string at(const std::string& place, std::string_view title) {
        return place + " \u203a " + inQuotes(title);
    }

    static Failure fail(const std::string& place, const std::string& rule) {
        return Failure{place + ": " + rule};
    }

    // The member names an item may have; anything else is a mistake worth naming.
    static std::optional<Failure> unknownMember(const json& item, const std::string& place,
                                                std::initializer_list<std::string_view> known) {
        // Refusing unknown names means a misspelt member such as "tilte" is reported and not
        // silently ignored.
        for (const auto& [name, value] : item.items()) {
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                return fail(place, "has " + inQuotes(name) + ", which such an item does not have");
            }
        }
        return std::nullopt;
    }

    // Copies a text member into `into`. An absent optional member leaves `into` as it was, but one
    // that is present with another type fails even when it is optional.
    static std::optional<Failure> text(const json& item, const char* name, std::string& into,
                                       const std::string& place, bool required) {
        auto found = item.find(name);
        if (found == item.end()) {
            if (required) {
                return fail(place, std::string("needs a ") + inQuotes(name));
            }
            return std::nullopt;
        }
        if (!found->is_string()) {
            return fail(place, inQuotes(name) + " must be text");
        }
        into = found->get<std::string>();
        return std::nullopt;
    }

    std::optional<Failure> title(const json& item, std::string& into,
                                 const std::string& place) const {
        if (auto failure = text(item, "title", into, place, true)) {
            return failure;
        }
        if (auto problem = titleProblem(into)) {
            return fail(place, *problem);
        }
        return std::nullopt;
    }

    static std::optional<Failure> command(const json& item, std::string& into,
                                          const std::string& place) {
        if (auto failure = text(item, "command", into, place, true)) {
            return failure;
        }
        if (!isCommandName(into)) {
            return fail(place, "the command " + inQuotes(into) +
                                   " is not lower-case words joined by hyphens (new-game)");
        }
        return std::nullopt;
    }

    std::optional<Failure> key(const json& item, KeyEquivalent& into, const std::string& place) {
        std::string written;
        if (auto failure = text(item, "key", written, place, false)) {
            return failure;
        }
        // An absent key and an empty one both mean no key: `into` keeps its default and nothing is
        // marked as taken.
        if (written.empty()) {
            return std::nullopt;
        }
        auto parsed = GameMenus::parseKey(written);
        if (!parsed) {
            return fail(place, "the key " + inQuotes(written) +
                                   " is not a key: Ctrl, Shift or Alt and + before a letter or a "
                                   "digit (Ctrl+N, Ctrl+Shift+S), or F1 to F12");
        }
        // Clashes are sought on the parsed key, not on the text, so "Shift+Ctrl+S" is caught
        // against "Ctrl+Shift+S".
        if (std::find(shellKeys.begin(), shellKeys.end(), *parsed) != shellKeys.end()) {
            return fail(place,
                        "the key " + inQuotes(written) + " is one the shell keeps for itself");
        }
        for (const auto& [other, owner] : taken) {
            if (other == *parsed) {
                return fail(place, "the key " + inQuotes(written) + " is taken twice: " + owner +
                                       " has it already");
            }
        }
        // The place is kept with the key so that a later clash can name the item that has it.
        taken.emplace_back(*parsed, place);
        into = *parsed;
        return std::nullopt;
    }

    std::optional<Failure> items(const json& list, std::vector<GameItem>& into,
                                 const std::string& place) {
        if (!list.is_array()) {
            return fail(place, "\"items\" must be a list of items");
        }
        for (const json& entry : list) {
            GameItem item;
            // The local `item` hides the method of that name, hence `this->`. A submenu comes back
            // here through item(), with its own place as the prefix.
            if (auto failure = this->item(entry, item, place)) {
                return failure;
            }
            into.push_back(std::move(item));
        }
        return std::nullopt;
    }

    // The members decide the kind: "items" makes a submenu, else "choices" a group, else "toggle"
    // a toggle, and what remains is a command. Each kind then allows only its own members, so an
    // entry with both "items" and "choices" fails as a submenu with an unknown "choices".
    std::optional<Failure> item(const json& entry, GameItem& item, const std::string& place) {
        using Kind = GameItem::Kind;
        if (entry == "separator") {
            item.kind = Kind::Separator;
            return std::nullopt;
        }
        if (!entry.is_object()) {
            return fail(place,
                        "holds " + entry.dump() + ": an item is an object, or \"separator\"");
        }
        // Named by its title where it has one, by its command otherwise.
        std::string name = entry.contains("title") && entry["title"].is_string()
                               ? entry["title"].get<std::string>()
                               : "";
        if (name.empty() && entry.contains("command") && entry["command"].is_string()) {
            name = entry["command"].get<std::string>();
        }
        std::string here = at(place, name);
        if (entry.contains("items")) {
            item.kind = Kind::Submenu;
            if (auto failure = unknownMember(entry, here, {"title", "items"})) {
                return failure;
            }
            if (auto failure = title(entry, item.title, here)) {
                return failure;
            }
            return items(entry["items"], item.items, here);
        }
        if (entry.contains("choices")) {
            item.kind = Kind::Group;
            if (auto failure = unknownMember(entry, here, {"command", "choices"})) {
                return failure;
            }
            // Read before the choices, since each of them copies the group's command.
            if (auto failure = command(entry, item.command, here)) {
                return failure;
            }
            return choices(entry["choices"], item, here);
        }
        item.kind = entry.contains("toggle") ? Kind::Toggle : Kind::Command;
        if (auto failure = unknownMember(entry, here, {"title", "command", "key", "toggle"})) {
            return failure;
        }
        if (auto failure = title(entry, item.title, here)) {
            return failure;
        }
        if (auto failure = command(entry, item.command, here)) {
            return failure;
        }
        if (item.kind == Kind::Toggle) {
            if (!entry["toggle"].is_boolean()) {
                return fail(here, "\"toggle\" must be true or false: the mark it starts with");
            }
            item.on = entry["toggle"].get<bool>();
        }
        return key(entry, item.key, here);
    }

    std::optional<Failure> choices(const json& list, GameItem& group, const std::string& place) {
        if (!list.is_array() || list.empty()) {
            return fail(place, "\"choices\" must be a list of at least one choice");
        }
        std::size_t marked = 0;
        for (const json& entry : list) {
            if (!entry.is_object()) {
                return fail(place, "holds " + entry.dump() + ": a choice is an object");
            }
            GameItem choice;
            choice.kind = GameItem::Kind::Command;
            // A choice may not name a command itself; it is told from its neighbours by its place
            // in the group.
            choice.command = group.command;
            std::string name = entry.contains("title") && entry["title"].is_string()
                                   ? entry["title"].get<std::string>()
                                   : "";
            std::string here = at(place, name);
            if (auto failure = unknownMember(entry, here, {"title", "key", "chosen"})) {
                return failure;
            }
            if (auto failure = title(entry, choice.title, here)) {
                return failure;
            }
            if (auto failure = key(entry, choice.key, here)) {
                return failure;
            }
            if (entry.contains("chosen")) {
                if (!entry["chosen"].is_boolean()) {
                    return fail(here, "\"chosen\" must be true or false");
                }
                if (entry["chosen"].get<bool>()) {
                    // The choice is not in the list yet, so the list's size is the place it will
                    // get: with two choices already read, the third is marked as 2.
                    group.chosen = group.items.size();
                    ++marked;
                }
            }
            group.items.push_back(std::move(choice));
        }
        // With several marks `chosen` would hold just the last one, so they are counted and the
        // group is accepted with exactly one.
        if (marked != 1) {
            return fail(place, marked == 0 ? "the group has no choice marked \"chosen\": exactly "
                                             "one must be"
                                           : "the group has " + std::to_string(marked) +
                                                 " choices marked \"chosen\": exactly one must be");
        }
        return std::nullopt;
    }

    // Reads a menu in one of two forms: "menu" names a shell menu to add items to, and "title"
    // makes a menu of the game's own. When both are present "menu" decides, and "title" is then
    // refused as unknown.
    std::optional<Failure> menu(const json& entry, GameMenu& menu) {
        if (!entry.is_object()) {
            return fail("\"menus\"", "holds " + entry.dump() +
                                         ": a menu is an object with \"menu\" or \"title\", and "
                                         "\"items\"");
        }
        std::string place;
        if (entry.contains("menu")) {
            std::string name;
            if (auto failure = text(entry, "menu", name, "a menu", true)) {
                return failure;
            }
            // A shell menu's name stands bare in failures and a game's own title in quotes: File ›
            // "Hint" against "Maze" › "Hint".
            place = name;
            if (std::find(GameMenus::shellMenus.begin(), GameMenus::shellMenus.end(), name) ==
                GameMenus::shellMenus.end()) {
                return fail(inQuotes(name),
                            "is no menu a game's items stand in: File, Options, View "
                            "or Help (a menu of the game's own has a \"title\" "
                            "instead of \"menu\")");
            }
            menu.title = name;
            if (auto failure = unknownMember(entry, place, {"menu", "items"})) {
                return failure;
            }
        } else {
            if (auto failure = title(entry, menu.title, "a menu of the game's own")) {
                return failure;
            }
            place = inQuotes(menu.title);
            menu.own = true;
            if (auto failure = unknownMember(entry, place, {"title", "items"})) {
                return failure;
            }
            // Edit and Window are listed here but not in shellMenus, so a game can neither add to
            // them nor make menus with those titles.
            for (std::string_view shell : {"File", "Edit", "Options", "View", "Window", "Help"}) {
                if (menu.title == shell) {
                    return fail(place,
                                "the shell has a menu of this title (a game's items stand "
                                "in File, Options, View or Help through \"menu\")");
                }
            }
        }
        // The insertion reports false for a title already there. One set serves both forms, as a
        // game's own menu can't carry a shell menu's title past the check above.
        if (!described.insert(menu.title).second) {
            return fail(place, "the menu is described twice");
        }
        // The entry is const, and operator[] on a const object requires the member to exist, so
        // its presence is tested before it is read.
        if (!entry.contains("items")) {
            return fail(place, "needs \"items\"");
        }
        return items(entry["items"], menu.items, place);
    }
};

}  // namespace

// The pointer leads into `menus` and holds only while that list is neither changed nor destroyed.
// A game's own menus are passed over.
const GameMenu* GameMenuBar::shellMenu(std::string_view title) const {
    for (const GameMenu& menu : menus) {
        if (!menu.own && menu.title == title) {
            return &menu;
        }
    }
    return nullptr;
}

Result<GameMenuBar> GameMenus::parse(std::string_view text,
                                     const std::vector<KeyEquivalent>& shellKeys) {
    auto parsed = JsonText::parse(text);
    if (!parsed) {
        return Failure{"not JSON"};
    }
    if (!parsed->is_object() || !parsed->contains("menus") || !(*parsed)["menus"].is_array()) {
        return Failure{"not a JSON object with \"menus\", a list of menus"};
    }
    // Nothing may stand beside "menus" at the top level either.
    for (const auto& [name, value] : parsed->items()) {
        if (name != "menus") {
            return Failure{"has " + inQuotes(name) + ", which menus.json does not have"};
        }
    }
    Reader reader{shellKeys, {}, {}};
    GameMenuBar bar;
    for (const json& entry : (*parsed)["menus"]) {
        GameMenu menu;
        if (auto failure = reader.menu(entry, menu)) {
            return *failure;
        }
        bar.menus.push_back(std::move(menu));
    }
    return bar;
}

Result<GameMenuBar> GameMenus::load(const std::string& path,
                                    const std::vector<KeyEquivalent>& shellKeys) {
    auto text = TextFile::read(path, maxBytes);
    if (!text) {
        return Failure{path + ": not a readable text file of at most 1 MiB"};
    }
    auto bar = parse(*text, shellKeys);
    if (!bar) {
        // The path goes before the place and the rule, as in: path: File › "Hint": needs a
        // "command".
        return Failure{path + ": " + bar.error()};
    }
    return bar;
}

// Strips modifiers from the front up to the last plus sign, then judges what is left.
// "Ctrl+Shift+S" loses "Ctrl+" and "Shift+", each adding its bit to the mask, and the remaining
// "S" is recorded as "s". The modifiers may come in any order.
std::optional<KeyEquivalent> GameMenus::parseKey(std::string_view text) {
    unsigned mask = 0;
    while (true) {
        std::size_t plus = text.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        std::string_view modifier = text.substr(0, plus);
        unsigned bit = 0;
        if (modifier == "Ctrl") {
            bit = ModifierCommand;
        } else if (modifier == "Shift") {
            bit = ModifierShift;
        } else if (modifier == "Alt") {
            bit = ModifierOption;
        }
        // No bit means an unknown or empty modifier, as in "Super+N" or "+N"; a bit already set
        // means a repeated one, as in "Ctrl+Ctrl+N".
        if (bit == 0 || (mask & bit) != 0) {
            return std::nullopt;
        }
        mask |= bit;
        text.remove_prefix(plus + 1);
    }
    // Letters count only as capitals: "Ctrl+n" is refused.
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || isDigit(text[0]))) {
        // Shift or Alt alone is not enough: "Shift+N" gives nothing, "Ctrl+Shift+N" a key.
        if ((mask & ModifierCommand) == 0) {
            return std::nullopt;
        }
        char key =
            text[0] >= 'A' && text[0] <= 'Z' ? static_cast<char>(text[0] - 'A' + 'a') : text[0];
        return KeyEquivalent{std::string(1, key), mask};
    }
    // The first digit may not be 0, which rules out "F0" and "F05". With at most two digits the
    // conversion below can't overflow, and "F13" falls to the range check. A lone "F" was handled
    // as a letter above.
    if (text.size() >= 2 && text.size() <= 3 && text[0] == 'F' && text[1] != '0' &&
        std::all_of(text.begin() + 1, text.end(), isDigit)) {
        int number = std::stoi(std::string(text.substr(1)));
        if (number >= 1 && number <= 12) {
            return KeyEquivalent{std::string(text), mask};
        }
    }
    return std::nullopt;
}

// The modifiers come out in a fixed order whatever order was read, so "Shift+Ctrl+S" returns as
// "Ctrl+Shift+S". Other bits in the mask are left out.
std::string GameMenus::keyText(const KeyEquivalent& key) {
    std::string text;
    if ((key.mask & ModifierCommand) != 0) {
        text += "Ctrl+";
    }
    if ((key.mask & ModifierShift) != 0) {
        text += "Shift+";
    }
    if ((key.mask & ModifierOption) != 0) {
        text += "Alt+";
    }
    std::string name = key.key;
    // Only a single letter is raised; digits and names such as "F5" stay as they are.
    if (name.size() == 1 && isLower(name[0])) {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    return text + name;
}

}  // namespace qm::menus
