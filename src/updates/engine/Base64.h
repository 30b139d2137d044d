#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::updates {

// Standard base64 with padding, through libsodium.
class Base64 {
  public:
    // Absent for anything that is not strict base64 (no spaces or line breaks inside).
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
    static std::string encode(const std::uint8_t* bytes, std::size_t size);
};

}  // namespace qm::updates
