#pragma once

#include "platform/ContentTypeRegistry.h"

namespace qm::gtk {

// GIO's registry of content types (shared-mime-info).
class GioContentTypes final : public platform::ContentTypeRegistry {
  public:
    std::optional<std::string> preferredMIMETypeForExtension(
        const std::string& extension) const override;
};

}  // namespace qm::gtk
