#include "ui/gtk/updates/UpdateRelauncher.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <linux/close_range.h>
#include <cerrno>
#include <cstring>

#include "ui/gtk/NativeApplication.h"

namespace qm::gtk {

namespace {

constexpr guint watchMilliseconds = 100;

}  // namespace

struct UpdateRelauncher::Pending {
    NativeApplication* application;
    std::shared_ptr<bool> armed;
};

UpdateRelauncher::UpdateRelauncher(NativeApplication& application,
                                   std::vector<std::string> arguments)
    : application_(application), arguments_(std::move(arguments)) {}

void UpdateRelauncher::relaunch(const std::string& executable) {
    auto armed = std::make_shared<bool>(true);
    application_.runAfterMainLoop([armed, executable, arguments = arguments_] {
        if (*armed) {
            exec(executable, arguments);
        }
    });
    application_.terminate();
    if (application_.quitting()) {
        return;
    }
    // The quit handshake is under way. Watch whether it ends the main loop or the user cancels
    // it, which disarms the relaunch.
    g_timeout_add_full(G_PRIORITY_DEFAULT, watchMilliseconds, watch,
                       new Pending{&application_, armed},
                       [](gpointer data) { delete static_cast<Pending*>(data); });
}

gboolean UpdateRelauncher::watch(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    if (pending->application->quitting()) {
        return G_SOURCE_REMOVE;
    }
    if (pending->application->terminationPending()) {
        return G_SOURCE_CONTINUE;  // the page or the user is still being asked
    }
    // The request ended and the application goes on: the user kept the match.
    *pending->armed = false;
    return G_SOURCE_REMOVE;
}

void UpdateRelauncher::exec(const std::string& executable,
                            const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The new build inherits standard input, output and error, and nothing else of ours.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(executable.c_str(), argv.data());
    g_printerr("quillmere: couldn't start the new build %s: %s\n", executable.c_str(),
               std::strerror(errno));
}

}  // namespace qm::gtk
