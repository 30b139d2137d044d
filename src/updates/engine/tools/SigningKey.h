#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::updates {

// The publisher's Ed25519 key. Its file holds one line, base64 of the 32-byte seed, and
// must live outside the repository, readable by its owner only.
class SigningKey {
  public:
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    SigningKey(SigningKey&& other) noexcept;
    ~SigningKey();

    static std::optional<SigningKey> generate();
    // Gives the reason in error when the file can't be read or holds no key.
    static std::optional<SigningKey> load(const std::string& path, std::string& error);
    // Writes a new file with mode 0600; never replaces an existing one.
    bool save(const std::string& path, std::string& error) const;

    // What info.json's UpdatePublicKey holds.
    std::string publicKeyBase64() const;
    std::string signBase64(std::string_view message) const;

  private:
    SigningKey() = default;

    std::array<unsigned char, crypto_sign_SEEDBYTES> seed_{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey_{};
};

}  // namespace qm::updates
