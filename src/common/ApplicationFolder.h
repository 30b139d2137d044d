#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The installed application is a relocatable folder, the Linux counterpart of a bundle:
//
//   <folder>/bin/quillmere                  the program
//   <folder>/share/quillmere/web/…          the game
//   <folder>/share/quillmere/bridge.js      the bridge script
//   <folder>/share/quillmere/info.json      the information dictionary
//   <folder>/share/quillmere/desktop.json   the game's listing: summary, licence, home page
//   <folder>/share/quillmere/menus.json     the game's own menu items
//   <folder>/share/locale/<lang>/LC_MESSAGES/quillmere.mo   the shell's texts, translated
//
// The build tree has the same layout. The program finds the folder from its own real path, and
// the updater replaces the folder as a whole; both read the layout from here.
struct ApplicationFolder {
    // The program's file name, which the game's name gives (the build's QM_PROGRAM_NAME, set
    // for ApplicationFolder.cpp alone, so one game's build shares every other object with
    // another's): the command, the resources' folder, the user's own folders, and the name in
    // front of its diagnostics.
    static std::string_view programName();
    static std::string_view executable();  // "bin/quillmere"
    static std::string_view resources();   // "share/quillmere"
    static constexpr std::string_view informationDictionary = "info.json";
    static constexpr std::string_view listing = "desktop.json";
    static constexpr std::string_view gameMenus = "menus.json";
    // The application's icon, in the freedesktop icon theme's layout (hicolor/…/apps/<id>.svg).
    static constexpr std::string_view icons = "share/icons";
    // The catalogues of the shell's texts, in gettext's layout
    // (<lang>/LC_MESSAGES/<program>.mo); their domain is the program's name.
    static constexpr std::string_view locale = "share/locale";
    // The name of the user's own folders for the application: the page's storage under
    // $XDG_DATA_HOME, downloads under $XDG_CACHE_HOME, the updater's state under $XDG_STATE_HOME.
    static std::string_view userFolderName() { return programName(); }
    // The page's storage and cache of a developer's run (--web-folder), inside the user's
    // folders of the application: a working copy never reads or changes the installed game's.
    static constexpr std::string_view developerStoreName = "web-folder";

    static std::string executableIn(std::string_view folder);
    static std::string resourcesIn(std::string_view folder);
    static std::string informationDictionaryIn(std::string_view folder);
    static std::string iconsIn(std::string_view folder);
    static std::string localeIn(std::string_view folder);

    // The first file or folder inside `folder` that is not part of the application with the id
    // `applicationId` (its path relative to the folder), or nothing when the folder holds the
    // application alone: the program, its resources, and its desktop entry, icons, metainfo,
    // manual page and documentation. An update replaces the folder as a whole, so a folder that
    // also holds other programs' files (a prefix such as /usr or /usr/local) must never be
    // replaced.
    static std::optional<std::string> firstForeignEntry(const std::string& folder,
                                                        std::string_view applicationId);

    // The folder that holds a program at `executablePath` (a real path, links resolved):
    // "/opt/q/bin/quillmere" gives "/opt/q".
    static std::string ofExecutable(std::string_view executablePath);
    // The folder that holds the resources at `resourcePath`: "/opt/q/share/quillmere" gives
    // "/opt/q".
    static std::string ofResources(std::string_view resourcePath);
};

}  // namespace qm
