/*
 * Looks up the shell's texts through gettext and puts values into them. Binding sets the process's
 * locale and points the domain at its catalogue, so it has to come before the lookups. The domain
 * is taken from the program's name at each call, which keeps binding and lookups on the same one.
 * Filling is separate and shares no state: its overloads bring their values to one list of views
 * for a single scan.
 */
#include "common/Texts.h"

// gettext is the C library's own (glibc's libintl), not GLib's: the core may use it.
#include <libintl.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/ApplicationFolder.h"
#include "common/Text.h"

namespace qm {

namespace {

std::string domain() {
    return std::string(ApplicationFolder::programName());
}

}  // namespace

void Texts::bind(const std::string& applicationFolder) {
    std::setlocale(LC_ALL, "");
    std::string name = domain();
    bindtextdomain(name.c_str(), ApplicationFolder::localeIn(applicationFolder).c_str());
    // The texts are UTF-8 whatever the locale's own character set.
    bind_textdomain_codeset(name.c_str(), "UTF-8");
}

std::string Texts::translate(const char* english) {
    // An empty id would give the catalogue's header.
    if (english == nullptr || *english == '\0') {
        return std::string();
    }
    return dgettext(domain().c_str(), english);
}

std::string Texts::translate(std::string_view english) {
    // A view need not end in a null byte, which gettext requires, so it is copied into a string
    // first.
    return translate(std::string(english).c_str());
}

std::string Texts::fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    return fill(pattern, std::vector<std::string_view>(values));
}

std::string Texts::fill(std::string_view pattern, const std::vector<std::string>& values) {
    return fill(pattern, std::vector<std::string_view>(values.begin(), values.end()));
}

std::string Texts::fill(std::string_view pattern, const std::vector<std::string_view>& given) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end is plain text; the test also keeps pattern[at] below in
        // range.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        std::size_t at = i + 1;
        if (pattern[at] == '%') {
            out += '%';
            i = at;
            continue;
        }
        // A numbered placeholder leaves `next` alone: "%2$s of %s" with "3" and "9" gives "9 of
        // 3".
        std::size_t index = next;
        if (pattern[at] >= '1' && pattern[at] <= '9' && at + 2 < pattern.size() &&
            pattern[at + 1] == '$' && pattern[at + 2] == 's') {
            index = static_cast<std::size_t>(pattern[at] - '1');
            i = at + 2;
        } else if (pattern[at] == 's') {
            ++next;
            i = at;
        } else {
            // Only the sign is written; the character after it goes round the loop as plain text,
            // so "%d" stays "%d".
            out += '%';
            continue;
        }
        // A placeholder without a value is dropped from the text.
        if (index < given.size()) {
            out += given[index];
        }
    }
    return out;
}

std::string Texts::language() {
    // The empty id gives the header of the catalogue gettext chose, or itself without one.
    const char* header = dgettext(domain().c_str(), "");
    return header != nullptr ? languageOfHeader(header) : std::string("en");
}

std::string Texts::languageOfHeader(std::string_view header) {
    for (std::string_view line : text::splitLines(header)) {
        constexpr std::string_view key = "Language:";
        if (!line.starts_with(key)) {
            continue;
        }
        std::string tag;
        // Spaces match no branch and vanish: " pt_BR.UTF-8" becomes "pt-BR".
        for (char c : line.substr(key.size())) {
            if (c == '_') {
                tag += '-';
            } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                tag += c;
            } else if (c == '-' || c == '@' || c == '.') {
                // A modifier or a character set ends the tag ("sr@latin", "fr.UTF-8").
                if (c != '-') {
                    break;
                }
                tag += c;
            }
        }
        return tag.empty() ? std::string("en") : tag;
    }
    return "en";
}

}  // namespace qm
