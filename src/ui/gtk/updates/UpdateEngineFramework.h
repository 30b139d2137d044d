#pragma once

#include "platform/Bundle.h"
#include "platform/UpdateFramework.h"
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

  private:
    updates::UpdateEngineConfig config(bool automaticChecks) const;

    NativeApplication& application_;
    const platform::Bundle& bundle_;
};

}  // namespace qm::gtk
