/*
 * Makes, loads, stores and uses an Ed25519 signing key. The seed is the only part written to disk;
 * generate and load both derive the public and secret keys from it, so the three arrays always
 * belong together. Buffers that held the seed as text or bytes are wiped once they have been used,
 * and the destructor wipes the key's own copies.
 */
#include "SigningKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/TextFile.h"
#include "common/UniqueFd.h"
#include "updates/engine/Base64.h"

namespace qm::updates {

// Moving an array copies it, so the source is wiped by hand; otherwise the secret would stay
// behind in the moved-from object, which keeps only its public key.
SigningKey::SigningKey(SigningKey&& other) noexcept
    : seed_(other.seed_), publicKey_(other.publicKey_), secretKey_(other.secretKey_) {
    sodium_memzero(other.seed_.data(), other.seed_.size());
    sodium_memzero(other.secretKey_.data(), other.secretKey_.size());
}

SigningKey::~SigningKey() {
    sodium_memzero(seed_.data(), seed_.size());
    sodium_memzero(secretKey_.data(), secretKey_.size());
}

std::optional<SigningKey> SigningKey::generate() {
    SigningKey key;
    randombytes_buf(key.seed_.data(), key.seed_.size());
    crypto_sign_seed_keypair(key.publicKey_.data(), key.secretKey_.data(), key.seed_.data());
    return key;
}

std::optional<SigningKey> SigningKey::load(const std::string& path, std::string& error) {
    struct stat info {};
    // Open permissions only set a warning and loading continues, so callers must judge success by
    // the returned optional, not by error. A later failure replaces the warning.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        error = "warning: " + path + " can be read by others; keep it to its owner (chmod 600)";
    }
    auto contents = TextFile::read(path, 4096);
    if (!contents) {
        error = "couldn't read the key file " + path;
        return std::nullopt;
    }
    // Without a newline find gives npos and substr takes the whole text, so the final line break
    // is optional.
    std::string line = contents->substr(0, contents->find('\n'));
    sodium_memzero(contents->data(), contents->size());
    auto seed = Base64::decode(line);
    sodium_memzero(line.data(), line.size());
    // Base64 that decodes well can still have the wrong length; exactly 32 bytes are needed to
    // fill seed_ in the copy below.
    if (!seed || seed->size() != crypto_sign_SEEDBYTES) {
        error = path + " does not hold a key (one line, base64 of a 32-byte seed)";
        return std::nullopt;
    }
    SigningKey key;
    std::copy(seed->begin(), seed->end(), key.seed_.begin());
    sodium_memzero(seed->data(), seed->size());
    crypto_sign_seed_keypair(key.publicKey_.data(), key.secretKey_.data(), key.seed_.data());
    return key;
}

bool SigningKey::save(const std::string& path, std::string& error) const {
    // O_EXCL makes open fail if the path exists, even as a symbolic link. Passing the mode here
    // means the file is never open to others, not even briefly.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) {
        error = "couldn't make " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line = Base64::encode(seed_.data(), seed_.size()) + "\n";
    bool written =
        ::write(file.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(file.get()) == 0;
    sodium_memzero(line.data(), line.size());
    if (!written) {
        error = "couldn't write " + path + ": " + std::strerror(errno);
    }
    return written;
}

std::string SigningKey::publicKeyBase64() const {
    return Base64::encode(publicKey_.data(), publicKey_.size());
}

std::string SigningKey::signBase64(std::string_view message) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // The null pointer declines the signature length, which is always crypto_sign_BYTES. Ed25519
    // signing is deterministic, so the same message and key give the same text again.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secretKey_.data());
    return Base64::encode(signature.data(), signature.size());
}

}  // namespace qm::updates
