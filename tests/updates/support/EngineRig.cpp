/*
 * Gives each test an installed build 1, its own folders and keys, and an engine, while one HTTPS
 * server is shared by the whole suite. A test adjusts config_ or publishes a feed first; engine()
 * then builds the engine from config_ on its first call. runCycle starts a check and pumps main_
 * on the test's thread until the engine is ready again or has asked for a relaunch.
 */
#include "support/EngineRig.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "updates/engine/Base64.h"

namespace qm::updates::test {

namespace fs = std::filesystem;

std::string EngineRig::serverRoot_;
std::unique_ptr<TestServer> EngineRig::server_;

namespace {

// The folders come first because ofstream does not create them. The temporary stream closes at the
// end of its statement, so the bytes are written out before the mode changes.
void writeFile(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, mode);
}

std::string hexSha256(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two digits for each byte and a terminator: 32 digest bytes need 65 characters.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

EngineRig::KeyPair::KeyPair() {
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

std::string EngineRig::KeyPair::publicBase64() const {
    return Base64::encode(publicKey.data(), publicKey.size());
}

void EngineRig::SetUpTestSuite() {
    // sodium_init gives 1 when the library is already initialised, as in a later suite of the same
    // process, and only a negative value is a failure.
    ASSERT_GE(sodium_init(), 0);
    // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char folder[] = "/tmp/quillmere-served-XXXXXX";
    serverRoot_ = ::mkdtemp(folder);
    server_ = std::make_unique<TestServer>(serverRoot_);
}

void EngineRig::TearDownTestSuite() {
    server_.reset();
    fs::remove_all(serverRoot_);
}

void EngineRig::SetUp() {
    ASSERT_TRUE(server_->running()) << "the local HTTPS server did not start";
    char folder[] = "/tmp/quillmere-update-test-XXXXXX";
    root_ = ::mkdtemp(folder);
    app_ = root_ + "/app";
    cache_ = root_ + "/cache";
    state_ = root_ + "/state";
    fs::create_directories(cache_);
    fs::create_directories(state_);
    writeFile(app_ + "/bin/quillmere", "#!/bin/sh\necho build 1\n", fs::perms(0755));
    writeFile(app_ + "/share/quillmere/info.json",
              R"({"ApplicationId": "app.quillmere.Test", "BuildVersion": "1"})");
    writeFile(app_ + "/share/quillmere/web/index.html", "<title>build 1</title>");

    config_.publicKey = keys_.publicBase64();
    config_.applicationId = applicationId;
    config_.applicationName = "Quillmere";
    config_.buildVersion = "1";
    config_.displayVersion = "v1";
    config_.platform = platform;
    config_.applicationFolder = app_;
    config_.cacheFolder = cache_;
    config_.stateFolder = state_;
    config_.extraCAFile = server_->caFile();
    config_.automaticChecks = false;
    config_.connectTimeout = std::chrono::seconds(5);
    config_.feedTimeout = std::chrono::seconds(3);
    config_.archiveLowSpeedTime = std::chrono::seconds(2);
    // The server folder is shared, so the feed name is taken from this test's unique folder:
    // /tmp/quillmere-update-test-Ab12Cd gives feed-quillmere-update-test-Ab12Cd.json.
    feedName_ = "feed-" + fs::path(root_).filename().string() + ".json";
    config_.feedURL = server_->url("missing.json");

    main_ = std::make_shared<FakeMainThread>();
    delegate_ = std::make_shared<RecordingDelegate>();
    user_ = std::make_shared<ScriptedInterface>();
}

void EngineRig::TearDown() {
    engine_.reset();
    fs::remove_all(root_);
}

std::string EngineRig::serve(const std::string& bytes) {
    // The counter runs on across tests and the process id separates parallel runs, so process 4711
    // serves file-4711-1, then file-4711-2.
    static int served = 0;
    std::string name = "file-" + std::to_string(::getpid()) + "-" + std::to_string(++served);
    writeFile(fs::path(serverRoot_) / name, bytes);
    return server_->url(name);
}

nlohmann::json EngineRig::payload(const std::vector<nlohmann::json>& items) const {
    auto expires = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() +
                   24 * 3600;
    return {{"schema", 1},
            {"applicationId", applicationId},
            {"serial", 1},
            {"expires", expires},
            {"items", nlohmann::json(items)}};
}

// Size and hash come from the bytes argument, not from what the url serves, so a test can pass
// different bytes to describe a mismatched download.
nlohmann::json EngineRig::item(const std::string& build, const std::string& url,
                               const std::string& bytes) const {
    return {{"buildVersion", build},
            {"displayVersion", "v" + build},
            {"platform", platform},
            {"notes", "What's new in <b>" + build + "</b>"},
            {"url", url},
            {"size", bytes.size()},
            {"sha256", hexSha256(bytes)}};
}

// The signature covers the raw payload bytes before Base64, so they need not be valid JSON, and a
// signer other than keys_ gives an envelope that config_.publicKey does not match.
std::string EngineRig::envelope(const std::string& payloadBytes, const KeyPair& signer) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(payloadBytes.data()),
                         payloadBytes.size(), signer.secretKey.data());
    return nlohmann::json{
        {"payload", Base64::encode(reinterpret_cast<const std::uint8_t*>(payloadBytes.data()),
                                   payloadBytes.size())},
        {"signature", Base64::encode(signature, sizeof signature)}}
        .dump();
}

// Publishing again overwrites the same file, so the address stays the same for an engine that was
// already built with it.
void EngineRig::publish(const nlohmann::json& payload) {
    writeFile(fs::path(serverRoot_) / feedName_, envelope(payload.dump(), keys_));
    config_.feedURL = server_->url(feedName_);
}

void EngineRig::offer(const std::string& build, const std::string& archiveBytes) {
    publish(payload({item(build, serve(archiveBytes), archiveBytes)}));
}

// Set up config_ and the feed before the first call, since later calls return the same engine
// without passing config_ again.
UpdateEngine& EngineRig::engine() {
    if (!engine_) {
        engine_ = std::make_shared<UpdateEngine>(config_, main_, user_, delegate_);
        auto error = engine_->startUpdater();
        EXPECT_FALSE(error) << *error;
    }
    return *engine_;
}

std::vector<std::string> EngineRig::runCycle(bool userInitiated) {
    UpdateEngine& updater = engine();
    // Cleared after engine() has started the updater, so the result holds only events from this
    // check.
    delegate_->events.clear();
    if (userInitiated) {
        updater.checkForUpdates();
    } else {
        updater.checkForUpdatesInBackground();
    }
    // If a check were still allowed here, the wait below would end at once, before the cycle had
    // run.
    EXPECT_FALSE(updater.canCheckForUpdates()) << "a cycle is running";
    // A relaunch request ends the wait too. The recorded path is not reset here, so clear it
    // before running another cycle after a relaunch.
    bool ended =
        main_->runUntil([&] { return updater.canCheckForUpdates() || !user_->relaunched.empty(); },
                        std::chrono::seconds(60));
    EXPECT_TRUE(ended) << "the cycle did not end";
    return delegate_->events;
}

bool EngineRig::eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // A zero timeout still runs the work already queued, then returns once the queue is empty;
        // the short sleep leaves the worker time to post more.
        main_->runUntil([] { return false; }, std::chrono::seconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace qm::updates::test
