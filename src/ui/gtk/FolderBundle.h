#pragma once

#include "platform/Bundle.h"

namespace qm::gtk {

// The application folder: <prefix>/bin/quillmere beside <prefix>/share/quillmere.
class FolderBundle final : public platform::Bundle {
  public:
    explicit FolderBundle(std::string resourcePath);

    // The resources of the running executable, found from its real path.
    static std::string resourcePathOfExecutable();

    std::string resourcePath() const override { return resourcePath_; }
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& extension) const override;
    const nlohmann::json& infoDictionary() const override { return info_; }

  private:
    std::string resourcePath_;
    nlohmann::json info_;
};

}  // namespace qm::gtk
