#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The shell's own texts in the player's language. Each text is written in English where it is
// made, as tr("Quit"), and that English is its message id in the catalogue; `xgettext
// --keyword=tr` finds them all. The catalogue's domain is the program's name, so two games
// never share one, and it is read from the application folder's share/locale.
//
// The language follows the locale as every GNOME application's does (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG); under C, POSIX or an English locale, and for a text a catalogue lacks,
// the English is given as it stands. Lines for programs and logs (automation's `shell: …`,
// the page's `page: …`, the system log) are never passed through here.
class Texts {
  public:
    // Takes the locale from the environment and binds the program's catalogue to
    // `<applicationFolder>/share/locale`. Called once, before any text is made.
    static void bind(const std::string& applicationFolder);

    // The text in the player's language, or `english` itself.
    static std::string translate(const char* english);
    static std::string translate(std::string_view english);

    // `pattern` with each "%s" replaced by the next value, and each "%N$s" by the Nth (as a
    // translation may have to reorder them); "%%" is a percent sign.
    static std::string fill(std::string_view pattern,
                            std::initializer_list<std::string_view> values);
    static std::string fill(std::string_view pattern, const std::vector<std::string>& values);
    static std::string fill(std::string_view pattern, const std::vector<std::string_view>& values);

    // The language the shell's texts are shown in, as a BCP 47 tag ("fr", "pt-BR"): the
    // catalogue's own, or "en" when none is in use.
    static std::string language();
    // The language a catalogue's header names ("Language: pt_BR" gives "pt-BR"), or "en".
    static std::string languageOfHeader(std::string_view header);
};

// The short form every translatable text is written with.
inline std::string tr(const char* english) {
    return Texts::translate(english);
}

// Marks a text in a table that is translated where it is shown, so that `xgettext
// --keyword=translatable` finds it; the text itself is left as it is.
constexpr const char* translatable(const char* english) {
    return english;
}

}  // namespace qm
