// Publishes update feeds: makes the signing key, prints its public key for info.json, and
// signs a payload into the envelope the application fetches. See docs/updates.md.
#include <sodium.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "SigningKey.h"
#include "common/TextFile.h"
#include "updates/engine/Base64.h"
#include "updates/engine/FeedPayload.h"

namespace {

using qm::updates::SigningKey;

constexpr const char* usage =
    "usage:\n"
    "  quillmere-sign-feed generate-key KEY_FILE   make a new private key (never overwrites);\n"
    "                                              prints its public key\n"
    "  quillmere-sign-feed public-key KEY_FILE     print the public key for info.json\n"
    "  quillmere-sign-feed sign KEY_FILE PAYLOAD   check PAYLOAD (a JSON file) and print the\n"
    "                                              signed feed on standard output\n"
    "Keep KEY_FILE outside the repository, readable by you only.\n";

// Prints the message even when a key comes back, because load also uses it for a warning about
// file permissions. It goes to standard error, leaving standard output to the key or feed.
std::optional<SigningKey> loadKey(const std::string& path) {
    std::string message;
    auto key = SigningKey::load(path, message);
    if (!message.empty()) {
        std::cerr << message << "\n";
    }
    return key;
}

int generate(const std::string& path) {
    auto key = SigningKey::generate();
    std::string error;
    // The public key is printed only once the new seed is written and flushed, so a printed key
    // always has a saved file behind it.
    if (!key || !key->save(path, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << key->publicKeyBase64() << "\n";
    return 0;
}

int printPublicKey(const std::string& path) {
    auto key = loadKey(path);
    if (!key) {
        return 1;
    }
    std::cout << key->publicKeyBase64() << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& payloadPath) {
    auto read = qm::TextFile::read(payloadPath);
    if (!read) {
        std::cerr << "couldn't read " << payloadPath << " (a UTF-8 text file)\n";
        return 1;
    }
    // These same bytes are parsed, encoded and signed, so what was checked is what gets published.
    const std::string payload = *read;
    // What the application would refuse is never published.
    auto parsed = qm::updates::FeedPayload::parse(payload);
    if (!parsed) {
        std::cerr << payloadPath << ": " << parsed.error() << "\n";
        return 1;
    }
    // Only a warning, so signing goes on. An expiry equal to the current second already counts as
    // past.
    if (parsed->expires <= static_cast<std::int64_t>(std::time(nullptr))) {
        std::cerr << "warning: this feed has already expired; the application will refuse it\n";
    }
    // The key is read after the payload has passed its checks, so a refused payload never brings
    // the secret into memory.
    auto key = loadKey(keyPath);
    if (!key) {
        return 1;
    }
    // The exact bytes of the file are signed and carried; nothing is reformatted.
    nlohmann::json envelope = {
        {"payload", qm::updates::Base64::encode(
                        reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size())},
        {"signature", key->signBase64(payload)}};
    // Without an indent argument dump gives one line, and both values are base64, so nothing in
    // them needs escaping.
    std::cout << envelope.dump() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before any key work. A result of 1 means libsodium was already initialised, so
    // only negative values are failures.
    if (sodium_init() < 0) {
        std::cerr << "libsodium couldn't start\n";
        return 1;
    }
    std::string command = argc > 1 ? argv[1] : "";
    // The count includes the program name: program, command and key file make 3. A missing or
    // extra argument falls through to the usage text.
    if (command == "generate-key" && argc == 3) {
        return generate(argv[2]);
    }
    if (command == "public-key" && argc == 3) {
        return printPublicKey(argv[2]);
    }
    if (command == "sign" && argc == 4) {
        return sign(argv[2], argv[3]);
    }
    std::cerr << usage;
    // 2 marks a wrong command line, apart from the 1 given when a command fails.
    return 2;
}
