#include <csignal>
#include <memory>

#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "ui/gtk/LinuxPlatform.h"

int main(int argc, char** argv) {
    // A reader of our output that goes away must not end the game.
    std::signal(SIGPIPE, SIG_IGN);

    // The application object and its delegate are process-wide: made once and never torn
    // down, so nothing of GTK is destroyed after its main loop has ended.
    auto* platform = new qm::gtk::LinuxPlatform(argc, argv);
    auto options = std::make_shared<const qm::LaunchOptions>(platform->argumentDomain());
    auto* delegate =
        new std::shared_ptr<qm::AppDelegate>(std::make_shared<qm::AppDelegate>(*platform, options));
    platform->application().setDelegate(*delegate);
    platform->application().run();
    return 0;
}
