/*
 * Swaps the running process for another program once the main loop is over, keeping the same
 * process ID. The work is queued on the application, and a failed start is reported and then
 * returns to the caller.
 */
#include "ui/gtk/UpdateRelauncher.h"

#include <unistd.h>

#include <linux/close_range.h>
#include <cerrno>
#include <cstring>

#include "common/Diagnostics.h"
#include "ui/gtk/NativeApplication.h"

namespace qm::gtk {

void UpdateRelauncher::startAfterMainLoop(NativeApplication& application,
                                          const std::string& executable,
                                          const std::vector<std::string>& arguments,
                                          std::function<void()> beforeStart) {
    // The path and arguments are captured by copy, because the caller's references may be gone by
    // the time this runs.
    application.runAfterMainLoop([executable, arguments, beforeStart = std::move(beforeStart)] {
        if (beforeStart) {
            beforeStart();
        }
        exec(executable, arguments);
    });
}

void UpdateRelauncher::exec(const std::string& executable,
                            const std::vector<std::string>& arguments) {
    // Holds pointers into the caller's strings, which must stay unchanged until execv. The path
    // comes first as argv[0], so two arguments give four entries with the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The new build inherits standard input, output and error, and nothing else of ours.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(executable.c_str(), argv.data());
    // Reached only if execv failed, since on success this code no longer exists.
    Diagnostics::print("couldn't start the new build " + executable + ": " + std::strerror(errno));
}

}  // namespace qm::gtk
