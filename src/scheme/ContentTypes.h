#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {
class ContentTypeRegistry;
}

namespace qm {

// Names the content type of a served file from its name.
class ContentTypes {
  public:
    static constexpr std::string_view fallback = "application/octet-stream";

    // The fixed table first, then the system's registry, then the fallback.
    static std::string forFileName(std::string_view fileName,
                                   const platform::ContentTypeRegistry& registry);

    // The type the fixed table gives a lower-case extension, whatever the system's registry
    // says: the game's own kinds of file. Absent for any other extension.
    static std::optional<std::string_view> fixed(std::string_view extension);

    // The text after the last "." of the last path component; empty when there is none.
    static std::string extension(std::string_view path);
};

}  // namespace qm
