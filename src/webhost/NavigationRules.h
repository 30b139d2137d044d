#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Which addresses the game's web view loads itself, and which leave for the default handler.
class NavigationRules {
  public:
    // The scheme of an absolute address ("game" of "game://app/"); absent when it has none.
    static std::optional<std::string> scheme(std::string_view url);

    // "game", "about", "blob" and "data" load inside, in every frame.
    static bool loadsInside(const std::optional<std::string>& scheme);

    // Only web, mail and telephone addresses are handed to the default handler. file:, smb:
    // and custom schemes from page content are a known way to start local programs.
    static bool mayOpenOutside(const std::optional<std::string>& scheme);
};

}  // namespace qm
