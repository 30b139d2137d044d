#pragma once

#include <string_view>

namespace qm {

// The names the page and the shell speak in, each written here alone: the events the shell
// dispatches into the page, and the types of the messages the page posts.
struct PageProtocol {
    // Events to the page (window.__shell.dispatch).
    static constexpr std::string_view menuCommand = "menu-command";
    static constexpr std::string_view checkGameActive = "check-game-active";
    // Messages from the page.
    static constexpr std::string_view log = "log";
    static constexpr std::string_view gameActiveResponse = "game-active-response";
    // Asks which language the shell's menus and windows speak; the reply is its BCP 47 tag as
    // a JSON string ("fr", "pt-BR", "en").
    static constexpr std::string_view menuLanguage = "menu-language";
    // Posted by the shell's own script when the page first makes a WebGL context.
    static constexpr std::string_view webGLContext = "webgl-context";
};

}  // namespace qm
