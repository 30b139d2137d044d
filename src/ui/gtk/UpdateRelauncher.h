#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm::gtk {

class NativeApplication;

// Starts a newly installed build in this process's place, once the main loop has ended.
class UpdateRelauncher {
  public:
    // `beforeStart` runs right before the exec (the watcher of the new build's first start).
    static void startAfterMainLoop(NativeApplication& application, const std::string& executable,
                                   const std::vector<std::string>& arguments,
                                   std::function<void()> beforeStart);

    // Replaces this process with the program at `executable`; returns only when it can't.
    static void exec(const std::string& executable, const std::vector<std::string>& arguments);
};

}  // namespace qm::gtk
