#pragma once

#include <sodium.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/FakeMainThread.h"
#include "support/RecordingDelegate.h"
#include "support/ScriptedInterface.h"
#include "support/TestServer.h"
#include "updates/engine/UpdateEngine.h"

namespace qm::updates::test {

// An installed test application (build 1) in a temporary folder with its own cache and state
// folders, a key pair made for the test, a local HTTPS server to publish feeds and archives
// on, and an engine driven from the test's thread.
class EngineRig : public ::testing::Test {
  protected:
    static constexpr const char* applicationId = "app.quillmere.Test";
    static constexpr const char* platform = "linux-x86_64";

    struct KeyPair {
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
        std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
        KeyPair();
        std::string publicBase64() const;
    };

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Puts bytes on the server under a fresh name and gives their address.
    std::string serve(const std::string& bytes);
    // A payload for this application, serial 1, expiring in a day, with the given items.
    nlohmann::json payload(const std::vector<nlohmann::json>& items) const;
    // An item for this platform whose size and SHA-256 are those of bytes.
    nlohmann::json item(const std::string& build, const std::string& url,
                        const std::string& bytes) const;
    // The envelope around exactly these payload bytes.
    static std::string envelope(const std::string& payloadBytes, const KeyPair& signer);
    // Signs and serves the payload at this test's feed address, and points the engine there.
    void publish(const nlohmann::json& payload);
    // Serves the archive and publishes a feed offering it as the given build.
    void offer(const std::string& build, const std::string& archiveBytes);

    UpdateEngine& engine();
    // One check; runs the main loop until the cycle has ended. Gives the events it sent.
    std::vector<std::string> runCycle(bool userInitiated = true);
    // Runs the main loop until condition holds, for work the worker finishes after the event.
    bool eventually(const std::function<bool()>& condition);

    std::string root_, app_, cache_, state_, feedName_;
    KeyPair keys_;
    UpdateEngineConfig config_;
    std::shared_ptr<FakeMainThread> main_;
    std::shared_ptr<RecordingDelegate> delegate_;
    std::shared_ptr<ScriptedInterface> user_;
    std::shared_ptr<UpdateEngine> engine_;

    static std::string serverRoot_;
    static std::unique_ptr<TestServer> server_;
};

}  // namespace qm::updates::test
