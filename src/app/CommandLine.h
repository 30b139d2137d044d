#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/LaunchOptions.h"

namespace qm {

// The program's command line, read once at the entry.
//
// Two kinds of argument share it. The program's own options are long ones ("--help",
// "--web-folder DIR"): they are read here, and never reach the launch options. Everything else
// is read as launch options, "-Key value" pairs with text values, where other arguments are
// ignored and a later pair wins. A pair takes its value as it stands, so "-ShellEval --help"
// runs the script "--help".
struct CommandLine {
    enum class Request {
        Run,
        Help,        // print the usage and end
        Version,     // print the version and end
        UsageError,  // print `error` and a hint, and end with status 2
    };

    Request request = Request::Run;
    std::string error;

    // --web-folder DIR: serve a developer's working copy of the game instead of the installed one.
    std::optional<std::string> webFolder;
    // --watch: reload the page when a file of the web folder changes.
    bool watch = false;
    // --inspector: WebKit's developer tools.
    bool inspector = false;
    // --replace: take over from a running instance instead of handing over to it.
    bool replace = false;

    // Every argument as given, without the program's name: a relaunch gets them again.
    std::vector<std::string> arguments;
    LaunchOptions::Dictionary launchOptions;

    static CommandLine parse(const std::vector<std::string>& arguments);

    // A developer's session: its own window, never joined with a player's.
    bool developerSession() const { return webFolder.has_value() || inspector; }

    // How a newly installed build is started after this one: with the same arguments, taking
    // over the desktop's single-instance name, which this one still holds while it ends, rather
    // than handing its launch to this one.
    std::vector<std::string> relaunchArguments() const;

    // The text of --help; `program` is how the program was called, `summary` the game's line.
    static std::string usage(const std::string& program, const std::string& summary);

    // The exit statuses, as the manual page lists them.
    static constexpr int exitSuccess = 0;
    static constexpr int exitCannotStart = 1;
    static constexpr int exitUsage = 2;
};

}  // namespace qm
