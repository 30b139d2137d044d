#include "updates/engine/Base64.h"

#include <sodium.h>

namespace qm::updates {

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    // libsodium also reads a lone "=" or "==" as no bytes, and some bytes above 0x7f as letters
    // of the alphabet. Strict base64 has one spelling per byte string: only that one reads.
    if (encode(bytes.data(), bytes.size()) != text) {
        return std::nullopt;
    }
    return bytes;
}

std::string Base64::encode(const std::uint8_t* bytes, std::size_t size) {
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

}  // namespace qm::updates
