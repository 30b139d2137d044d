#pragma once

#include <memory>

#include "platform/Bundle.h"
#include "platform/UpdateFramework.h"
#include "updates/engine/InstallProof.h"
#include "updates/engine/UpdateEngineConfig.h"

namespace qm::gtk {

class NativeApplication;

// The update framework of the GTK front end: the engine, fed from info.json and the XDG
// folders, with GTK dialogs (none in automation) and the GLib main loop.
class UpdateEngineFramework final : public platform::UpdateFramework {
  public:
    // The environment variable naming one more CA certificate to trust, for tests.
    static constexpr const char* extraCAVariable = "QUILLMERE_UPDATE_CA_FILE";

    UpdateEngineFramework(NativeApplication& application, const platform::Bundle& bundle);

    std::shared_ptr<platform::UpdaterController> makeController(
        std::weak_ptr<platform::UpdaterDelegate> delegate,
        const platform::UpdaterOptions& options) override;
    void settleInstall(const std::vector<std::string>& relaunchArguments,
                       const std::function<void(const std::string&)>& log) override;
    void pageLoaded() override;
    void startHandedOver() override;

  private:
    updates::UpdateEngineConfig config(bool automaticChecks) const;

    NativeApplication& application_;
    const platform::Bundle& bundle_;
    // Kept while this run proves a newly installed build.
    std::shared_ptr<updates::InstallProof> proof_;
};

}  // namespace qm::gtk
