#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::updates {

// A build version: one to four dot-separated whole numbers, compared part by part with
// missing parts counting as zero, so 1.10 > 1.9 and 1.0 = 1.0.0.
class Version {
  public:
    static constexpr std::size_t maxParts = 4;
    // Each part has at most this many digits, so it always fits the counter.
    static constexpr std::size_t maxDigits = 18;

    // Absent for anything else: signs, spaces, empty parts, letters, a fifth part.
    static std::optional<Version> parse(std::string_view text);

    const std::string& text() const { return text_; }

    std::strong_ordering operator<=>(const Version& other) const { return parts_ <=> other.parts_; }
    bool operator==(const Version& other) const { return parts_ == other.parts_; }

  private:
    std::array<std::uint64_t, maxParts> parts_{};
    std::string text_;
};

}  // namespace qm::updates
