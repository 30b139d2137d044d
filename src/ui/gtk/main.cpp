#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Launcher.h"
#include "common/ApplicationFolder.h"
#include "common/Texts.h"
#include "ui/gtk/FolderBundle.h"
#include "ui/gtk/LinuxPlatform.h"

int main(int argc, char** argv) {
    // A reader of our output that goes away must not end the game.
    std::signal(SIGPIPE, SIG_IGN);

    // The player's language, for every text from --help on.
    qm::Texts::bind(
        qm::ApplicationFolder::ofResources(qm::gtk::FolderBundle::resourcePathOfExecutable()));
    std::string program = argc > 0 ? argv[0] : std::string(qm::ApplicationFolder::programName());
    auto commandLine = qm::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    // Made once and never torn down, like everything of GTK's it holds. Making it starts no
    // GTK, so --help and --version need no display.
    auto* platform = new qm::gtk::LinuxPlatform(program);
    if (auto answer =
            qm::Launcher::answerWithoutRunning(commandLine, platform->bundle(), program)) {
        std::fputs(answer->standardOutput.c_str(), stdout);
        std::fputs(answer->standardError.c_str(), stderr);
        return answer->status;
    }
    return qm::Launcher::run(*platform, commandLine);
}
