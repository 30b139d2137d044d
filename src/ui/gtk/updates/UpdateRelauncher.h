#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glib.h>

namespace qm::gtk {

class NativeApplication;

// Starts the newly installed build once this one has quit. Quitting goes through the normal
// termination request, so a match in progress is still asked about; if the user cancels
// there, the new build simply runs at the next launch, and a later quit is a plain quit.
class UpdateRelauncher {
  public:
    UpdateRelauncher(NativeApplication& application, std::vector<std::string> arguments);

    void relaunch(const std::string& executable);

  private:
    struct Pending;
    static gboolean watch(gpointer data);
    static void exec(const std::string& executable, const std::vector<std::string>& arguments);

    NativeApplication& application_;
    std::vector<std::string> arguments_;
};

}  // namespace qm::gtk
