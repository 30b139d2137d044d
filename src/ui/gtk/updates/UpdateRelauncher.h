#pragma once

#include <string>
#include <vector>

namespace qm::gtk {

class NativeApplication;

// Starts the newly installed build once this one has quit. Quitting goes through the normal
// termination request, so a match in progress is still asked about; if the user keeps the
// match, the new build simply runs at the next launch, and a later quit is a plain quit.
class UpdateRelauncher {
  public:
    UpdateRelauncher(NativeApplication& application, std::vector<std::string> arguments);

    void relaunch(const std::string& executable);

    // Replaces this process with the program at `executable`; returns only when it can't.
    static void exec(const std::string& executable, const std::vector<std::string>& arguments);

  private:
    NativeApplication& application_;
    std::vector<std::string> arguments_;
};

}  // namespace qm::gtk
