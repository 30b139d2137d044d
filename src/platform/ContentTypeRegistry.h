#pragma once

#include <optional>
#include <string>

namespace qm::platform {

// The system's registry of file types.
class ContentTypeRegistry {
  public:
    virtual ~ContentTypeRegistry() = default;
    // The preferred MIME type of a data type known for the extension (lower case, no dot).
    virtual std::optional<std::string> preferredMIMETypeForExtension(
        const std::string& extension) const = 0;
};

}  // namespace qm::platform
