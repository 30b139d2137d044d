#pragma once

#include <string>
#include <vector>

namespace qm::gtk {

class NativeApplication;

// Starts a newly installed build in this process's place, once the main loop has ended.
class UpdateRelauncher {
  public:
    static void startAfterMainLoop(NativeApplication& application, const std::string& executable,
                                   const std::vector<std::string>& arguments);

    // Replaces this process with the program at `executable`; returns only when it can't.
    static void exec(const std::string& executable, const std::vector<std::string>& arguments);
};

}  // namespace qm::gtk
