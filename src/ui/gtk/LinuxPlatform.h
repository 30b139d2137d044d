#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace qm::gtk {

// The GTK 4 and WebKitGTK front end. Its header stays free of GTK so the entry needs none, and
// making it starts no GTK: nothing opens a display until the application runs.
class LinuxPlatform final : public platform::Platform {
  public:
    explicit LinuxPlatform(std::string programName);
    ~LinuxPlatform() override;

    std::string platformText() const override { return "linux"; }
    platform::Application& application() override;
    platform::Screens& screens() override;
    platform::MainQueue& mainQueue() override;
    platform::Alerts& alerts() override;
    platform::Workspace& workspace() override;
    const platform::Bundle& bundle() override;
    platform::StandardOutput& standardOutput() override;
    platform::SystemLog& systemLog() override;
    const platform::ContentTypeRegistry& contentTypeRegistry() override;
    platform::UpdateFramework& updateFramework() override;
    platform::FolderWatcher& folderWatcher() override;
    platform::Graphics& graphics() override;
    platform::ScreenReaders& screenReaders() override;

    std::shared_ptr<platform::Window> makeWindow(platform::Rect contentRect,
                                                 unsigned styleMask) override;
    std::shared_ptr<platform::WebView> makeWebView(
        const platform::WebViewConfiguration& configuration) override;

  private:
    struct Roles;
    std::unique_ptr<Roles> roles_;
};

}  // namespace qm::gtk
