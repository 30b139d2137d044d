#pragma once

#include "platform/Bundle.h"

namespace qm::gtk {

// The application folder's resources: <folder>/share/quillmere beside <folder>/bin/quillmere.
class FolderBundle final : public platform::Bundle {
  public:
    // Reads the information dictionary and the listing; a damaged one is reported in one line on
    // standard error and the program goes on with the defaults.
    explicit FolderBundle(std::string resourcePath);

    // The resources of the running executable, found from its real path.
    static std::string resourcePathOfExecutable();

    std::string resourcePath() const override { return resourcePath_; }
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& extension) const override;
    const InformationDictionary& infoDictionary() const override { return info_; }
    const GameListing& listing() const override { return listing_; }

  private:
    std::string resourcePath_;
    InformationDictionary info_;
    GameListing listing_;
};

}  // namespace qm::gtk
