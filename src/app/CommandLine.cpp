#include "app/CommandLine.h"

#include <cwchar>

#include "common/ApplicationFolder.h"
#include "common/Texts.h"

namespace qm {

namespace {

constexpr std::string_view webFolderOption = "--web-folder";
constexpr std::string_view replaceOption = "--replace";

// The columns a text takes on a terminal: two for each wide character (使い方), as the locale's
// wcwidth has it, or one per character where it can't tell.
std::size_t columns(const std::string& text) {
    std::size_t count = 0;
    std::mbstate_t state{};
    const char* next = text.c_str();
    const char* end = next + text.size();
    while (next < end) {
        wchar_t c = 0;
        std::size_t length = std::mbrtowc(&c, next, static_cast<std::size_t>(end - next), &state);
        if (length == 0 || length > static_cast<std::size_t>(end - next)) {
            // Not a character in this locale's encoding: one column per byte that starts one.
            state = {};
            count += (static_cast<unsigned char>(*next) & 0xC0) != 0x80 ? 1 : 0;
            ++next;
            continue;
        }
        int shown = ::wcwidth(c);
        count += shown > 0 ? static_cast<std::size_t>(shown) : 1;
        next += length;
    }
    return count;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    line.arguments = arguments;
    bool help = false;
    bool version = false;
    auto refuse = [&line](std::string message) {
        if (line.error.empty()) {
            line.error = std::move(message);
        }
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.starts_with("--")) {
            if (argument == "--help") {
                help = true;
            } else if (argument == "--version") {
                version = true;
            } else if (argument == "--watch") {
                line.watch = true;
            } else if (argument == "--inspector") {
                line.inspector = true;
            } else if (argument == replaceOption) {
                line.replace = true;
            } else if (argument.starts_with(std::string(webFolderOption) + "=")) {
                line.webFolder = argument.substr(webFolderOption.size() + 1);
            } else if (argument == webFolderOption) {
                if (i + 1 < arguments.size()) {
                    line.webFolder = arguments[++i];
                } else {
                    refuse(tr("option '--web-folder' needs a folder"));
                }
            } else {
                refuse(Texts::fill(tr("unknown option '%s'"), {argument}));
            }
            continue;
        }
        if (argument.size() > 1 && argument.front() == '-' && i + 1 < arguments.size()) {
            // The value is taken as it stands, so "-ShellEval -1" runs the script "-1".
            line.launchOptions[argument.substr(1)] = arguments[i + 1];
            ++i;
        }
    }
    if (line.webFolder && line.webFolder->empty()) {
        refuse(tr("option '--web-folder' needs a folder"));
    }
    if (line.watch && !line.webFolder) {
        refuse(tr("option '--watch' watches the folder of '--web-folder', which is missing"));
    }
    if (help) {
        line.request = Request::Help;
    } else if (version) {
        line.request = Request::Version;
    } else if (!line.error.empty()) {
        line.request = Request::UsageError;
    }
    return line;
}

std::vector<std::string> CommandLine::relaunchArguments() const {
    std::vector<std::string> relaunch = arguments;
    // A run that was itself a relaunch already carries the option; without this test each further
    // relaunch would add another.
    if (!replace) {
        relaunch.emplace_back(replaceOption);
    }
    return relaunch;
}

std::string CommandLine::usage(const std::string& program, const std::string& summary) {
    // Each option's words are one text to translate; a translation breaks its lines with "\n",
    // and the lines after the first are set under the first.
    struct Row {
        std::string_view option;  // with its padding up to the words' column
        std::string words;
    };
    auto rows = [](std::initializer_list<Row> list) {
        std::string out;
        for (const Row& row : list) {
            std::string indent(row.option.size(), ' ');
            out += row.option;
            for (char c : row.words) {
                out += c;
                if (c == '\n') {
                    out += indent;
                }
            }
            out += '\n';
        }
        return out;
    };
    // "Usage:" as the language has it, and the second form set under the first.
    std::string heading = tr("Usage:");
    std::size_t width = columns(heading);
    // The game's own line, as its desktop entry has it (and in the player's language where the
    // game's folder translates it); a listing that can't be read says nothing.
    std::string about = summary.empty() ? std::string() : tr(summary.c_str()) + ".\n\n";
    return heading + " " + program +
           " [--web-folder DIR [--watch]] [--inspector] [-ShellKey value ...]\n" +
           std::string(width + 1, ' ') + program + " --help | --version\n\n" + about +
           tr("Options for the game's developers:") + "\n" +
           rows({
               {"  --web-folder DIR  ",
                tr("serve the game from DIR, a working copy, instead of the\n"
                   "installed one; F5 and Ctrl+R reload the page")},
               {"  --watch           ", tr("reload the page when a file under DIR changes")},
               {"  --inspector       ",
                tr("WebKit's developer tools: \"Inspect Element\" in the "
                   "context\nmenu, and Ctrl+Shift+I opens the Web Inspector")},
               {"  --replace         ",
                tr("take over from a running instance instead of joining it")},
               {"  --help            ", tr("show this text and end")},
               {"  --version         ", tr("show the version and end")},
           }) +
           "\n" +
           tr("Launch options (any of them runs in automation mode: no taskbar entry, never the\n"
              "focus, the window beyond the right edge of the screens):") +
           "\n" +
           rows({
               {"  -ShellEval SCRIPT      ", tr("run SCRIPT in the page once it has loaded")},
               {"  -ShellEvalFile PATH    ", tr("the same with the contents of a UTF-8 file")},
               {"  -ShellSnapshot PATH    ", tr("save a PNG snapshot of the page")},
               {"  -ShellDelay SECONDS    ",
                tr("wait this long after the page has loaded (default 3)")},
               {"  -ShellQuit yes         ", tr("quit after the steps above")},
               {"  -ShellLog yes          ", tr("echo page messages and the page's console")},
               {"  -ShellCheckForUpdates yes  ", tr("check for updates now")},
           }) +
           "\n" +
           Texts::fill(
               tr("See the manual page %s(1) for the exit statuses, files and environment."),
               {ApplicationFolder::programName()}) +
           "\n";
}

}  // namespace qm
