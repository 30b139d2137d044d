// Feeds that must be refused, each served over HTTPS and checked by a real engine cycle.
#include <filesystem>
#include <fstream>

#include "support/EngineRig.h"
#include "updates/engine/Base64.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

using nlohmann::json;

// Each test takes a good payload, changes it, serves it and compares the lines runCycle() returns.
// The expected lines end at an offer, a "none" or an error, so these tests get by without a real
// archive.
class Feeds : public EngineRig {
  protected:
    // A feed offering build 2, before the case spoils it.
    json goodPayload() {
        // Nothing has to answer at this address: it only has to be a well-formed https address for
        // the payload to count as good.
        return payload({item("2", "https://127.0.0.1:1/build-2.tar.gz", "archive bytes")});
    }
    // Serves the text exactly as given, with no wrapping or signing. Cases that spoil the envelope
    // itself use this; cases that spoil only the payload go through publish().
    void serveFeed(const std::string& document) { config_.feedURL = serve(document); }
};

TEST_F(Feeds, AValidFeedOffersTheNewBuildAndRemembersItsSerial) {
    json feed = goodPayload();
    feed["serial"] = 7;
    publish(feed);
    EXPECT_EQ(runCycle(), std::vector<std::string>{"found v2 (build 2)"});
    // Stops the test if there is no offer, since the next line reads the first element.
    ASSERT_EQ(user_->offers.size(), 1u);
    EXPECT_EQ(user_->offers[0].notes, "What's new in <b>2</b>");
    // The saved serial is polled rather than read once, because the state file may be written
    // after the event is reported.
    EXPECT_TRUE(eventually(
        [&] { return UpdateState::load(UpdateState::pathIn(state_)).highestSerial == 7; }));
}

// Every case departs from a good feed in one respect, so the expected reason shows which check
// refused it.
TEST_F(Feeds, EachRefusedFeedGivesExactlyOneErrorEvent) {
    struct Case {
        const char* name;
        std::function<void()> serveIt;
        const char* reason;
    };
    // A second key pair beside keys_: its signature is well formed but made by a key the engine
    // isn't configured with.
    KeyPair other;
    // The lambdas capture by reference and run inside the loop, after SetUp(). Building the
    // documents while the table is filled would tie them to the rig that the loop tears down.
    std::vector<Case> cases = {
        {"a flipped byte",
         [&] {
             std::string bytes = goodPayload().dump();
             std::string document = envelope(bytes, keys_);
             // Only the case of one letter changes, so the payload is still valid JSON and the
             // signature is the one check left to catch it. The word must occur in the payload:
             // find() would otherwise give an index outside the string.
             bytes[bytes.find("linux")] = 'L';
             // Taken from the envelope made before the change, so it signs the old bytes while the
             // new ones are served.
             auto signature = json::parse(document)["signature"];
             serveFeed(json{
                 {"payload", Base64::encode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size())},
                 {"signature", signature}}
                           .dump());
         },
         "signature does not match"},
        {"another key's signature", [&] { serveFeed(envelope(goodPayload().dump(), other)); },
         "signature does not match"},
        {"another application",
         [&] {
             json feed = goodPayload();
             feed["applicationId"] = "app.example.Other";
             publish(feed);
         },
         "for another application (app.example.Other)"},
        {"expired",
         [&] {
             json feed = goodPayload();
             // In seconds since 1970 this falls on 2001-09-09, the date the error has to print.
             feed["expires"] = 1000000000;
             publish(feed);
         },
         "expired on 2001-09-09"},
        {"a lower serial",
         [&] {
             // The state must be on disk before the cycle runs. With 5 saved as the highest
             // serial, a correctly signed feed with serial 4 is still refused, which keeps an old
             // feed from being replayed.
             UpdateState seen;
             seen.highestSerial = 5;
             ASSERT_TRUE(seen.save(UpdateState::pathIn(state_)));
             json feed = goodPayload();
             feed["serial"] = 4;
             publish(feed);
         },
         "older than one already seen (serial 4, after 5)"},
        {"oversized",
         [&] {
             json feed = goodPayload();
             // 300 * 1024 is 307200 bytes, already over the limit of 262144 before base64 makes
             // the payload about a third longer.
             feed["items"][0]["notes"] = std::string(300 * 1024, 'n');
             publish(feed);
         },
         "larger than the 262144 bytes allowed"},
        {"bad base64",
         [&] {
             json document = json::parse(envelope(goodPayload().dump(), keys_));
             // The asterisk is outside the base64 alphabet. The signature stays in place, so the
             // error has to name the encoding and not a failed signature.
             document["payload"] = "not*base64";
             serveFeed(document.dump());
         },
         "not valid base64"},
        {"a malformed version",
         [&] {
             json feed = goodPayload();
             // The feed is signed as usual, so this shows that a valid signature doesn't excuse a
             // build version that can't be compared.
             feed["items"][0]["buildVersion"] = "2.0-beta";
             publish(feed);
         },
         "build version \"2.0-beta\""},
        {"an http archive",
         [&] {
             json feed = goodPayload();
             // Only the scheme differs from the good payload. The item is refused while the feed
             // is read, without a download being tried.
             feed["items"][0]["url"] = "http://127.0.0.1:1/build-2.tar.gz";
             publish(feed);
         },
         "address does not use https"},
        {"no envelope", [&] { serveFeed(goodPayload().dump()); }, "not a signed feed"},
        {"builds for another platform only",
         [&] {
             json feed = goodPayload();
             // The feed's single item is for another platform, which is an error. A feed that also
             // has an item for this machine gives "none" instead, as
             // ABuildForAnotherPlatformIsNotOffered shows.
             feed["items"][0]["platform"] = "linux-aarch64";
             publish(feed);
         },
         "no build for linux-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest sets the fixture up once for the whole test, so each case renews it by hand.
        // Otherwise the serial saved by one case could decide the result of the next.
        TearDown();
        SetUp();
        c.serveIt();
        auto events = runCycle();
        ASSERT_EQ(events.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a "begins with" test.
        EXPECT_EQ(events[0].rfind("error: ", 0), 0u) << events[0];
        EXPECT_NE(events[0].find(c.reason), std::string::npos) << events[0];
        EXPECT_EQ(user_->errors.size(), 1u) << "a check the user asked for shows its error";
        EXPECT_TRUE(user_->offers.empty());
        // This holds for the lower serial case too: it saves a state of its own but leaves
        // lastCheck at its default.
        EXPECT_EQ(UpdateState::load(UpdateState::pathIn(state_)).lastCheck, 0)
            << "a refused feed changes no state";
    }
}

// One feed may serve several machines: a newer build for another one is not offered here,
// and this machine, which has a build of its own in the feed, simply has no update.
TEST_F(Feeds, ABuildForAnotherPlatformIsNotOffered) {
    json feed = goodPayload();
    json other = feed["items"][0];
    other["platform"] = "linux-aarch64";
    other["buildVersion"] = "3";
    // The running build is 1, so this machine's item is valid but not newer. Without that item the
    // feed would end in the "no build for" error rather than in "none".
    feed["items"][0]["buildVersion"] = "1";
    feed["items"].push_back(other);
    publish(feed);
    EXPECT_EQ(runCycle(), std::vector<std::string>{"none"});
    EXPECT_EQ(user_->upToDate, 1);
}

TEST_F(Feeds, OnlyAStrictlyNewerBuildIsOffered) {
    // None of these is newer than the running build 1: "1.0.0" counts as equal to "1", since
    // absent parts compare as zero, and "0.9" is lower.
    std::vector<json> items;
    for (const char* build : {"1", "1.0.0", "0.9"}) {
        items.push_back(item(build, "https://127.0.0.1:1/old.tar.gz", "x"));
    }
    publish(payload(items));
    EXPECT_EQ(runCycle(), std::vector<std::string>{"none"});

    // Parts compare as numbers, so 1.10 beats 1.9 because 10 > 9; as text or as a decimal fraction
    // 1.9 would win. The higher build comes first in the list, so simply taking the last item
    // fails too.
    items.push_back(item("1.10", "https://127.0.0.1:1/new.tar.gz", "x"));
    items.push_back(item("1.9", "https://127.0.0.1:1/older.tar.gz", "x"));
    publish(payload(items));
    EXPECT_EQ(runCycle(), std::vector<std::string>{"found v1.10 (build 1.10)"});
}

TEST_F(Feeds, ErrorsOfAutomaticChecksAreShownToNobody) {
    serveFeed("{}");
    // The argument false makes this an automatic check. Its error still appears among the events,
    // but no dialog shows it.
    auto events = runCycle(false);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(user_->errors.empty());
}

TEST_F(Feeds, ASkippedVersionIsOfferedOnlyWhenTheUserAsks) {
    publish(goodPayload());
    user_->choice = UpdateChoice::Skip;
    EXPECT_EQ(runCycle(false), std::vector<std::string>{"found v2 (build 2)"});
    // The same feed and an automatic check again: the skip saved by the cycle before now hides
    // build 2.
    EXPECT_EQ(runCycle(false), std::vector<std::string>{"none"});
    EXPECT_EQ(user_->upToDate, 0) << "an automatic check tells nobody";
    // Answering with RemindLater keeps the asked-for offer below from recording a skip of its own.
    user_->choice = UpdateChoice::RemindLater;
    EXPECT_EQ(runCycle(true), std::vector<std::string>{"found v2 (build 2)"});
    // A newer build than the skipped one is offered again.
    publish(payload({item("3", "https://127.0.0.1:1/build-3.tar.gz", "x")}));
    EXPECT_EQ(runCycle(false), std::vector<std::string>{"found v3 (build 3)"});
}

// The key, the payload and the signature are base64 fields of the feed: each byte string has
// one spelling, and only that one reads.
TEST(Base64Text, ReadsOnlyTheOneSpellingOfEachByteString) {
    // Two spellings need care. In "AB==" the letters stand for 0 and 1, twelve bits of which the
    // first eight make a zero byte and the last four are 0001; accepting it would give "AA==" a
    // second spelling. The literal with \x84 is split because a hex escape would otherwise take in
    // the digits "3d".
    struct Case {
        const char* text;
        // nullopt means the text is refused, which differs from the empty text: that one reads as
        // zero bytes. The single zero byte needs the (count, char) constructor, since "\0" as a C
        // string would be empty.
        std::optional<std::string> bytes;
    } cases[] = {
        {"", ""},
        {"AA==", std::string(1, '\0')},
        {"QUJD", "ABC"},
        {"=", std::nullopt},
        {"==", std::nullopt},
        {"====", std::nullopt},
        {"AB==", std::nullopt},  // bits past the last byte
        {"AA", std::nullopt},    // no padding
        {"AA==AA==", std::nullopt},
        {"QUJD\n", std::nullopt},
        {"w\x84"
         "3d",
         std::nullopt},  // libsodium reads some bytes above 0x7f as letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = Base64::decode(c.text);
        // Must stop the case on a mismatch: the comparison below dereferences the expected bytes.
        ASSERT_EQ(read.has_value(), c.bytes.has_value());
        if (read) {
            EXPECT_EQ(std::string(read->begin(), read->end()), *c.bytes);
        }
    }
}

}  // namespace
}  // namespace qm::updates::test
