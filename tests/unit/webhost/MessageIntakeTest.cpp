#include "webhost/MessageIntake.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake/FakePlatform.h"

namespace qm {
namespace {

constexpr std::size_t most = platform::ScriptMessage::maxBodyBytes;

// Stands in for a long text without holding it: its sizes are given, its text is short.
class SizedMessage final : public platform::IncomingScriptMessage {
  public:
    SizedMessage(std::size_t bytes, std::string text) : bytes_(bytes), text_(std::move(text)) {}
    std::optional<std::size_t> leastBytes() const override { return bytes_; }
    std::optional<std::size_t> countBytes() const override {
        ++counts;
        return bytes_;
    }
    std::string readText() const override { return text_; }
    mutable int counts = 0;

  private:
    std::size_t bytes_;
    std::string text_;
};

struct Rig {
    fake::FakeMainQueue queue;
    std::vector<std::string> handled;  // each message's text, or "-" for one not read
    std::shared_ptr<MessageIntake> intake = MessageIntake::create(
        queue, [this](const platform::ScriptMessage& message, const platform::ScriptReply& reply) {
            handled.push_back(message.bodyText ? std::string(*message.bodyText) : "-");
            reply(std::nullopt, std::nullopt);
        });
    std::vector<int> replies;

    std::shared_ptr<SizedMessage> send(std::size_t bytes, std::string text) {
        auto message = std::make_shared<SizedMessage>(bytes, std::move(text));
        std::size_t index = replies.size();
        replies.push_back(0);
        intake->receive(message, [this, index](auto, auto) { ++replies[index]; });
        return message;
    }
};

TEST(MessageIntake, ABurstOfLongMessagesIsTakenInAtOnceAndReadInOrderOnceTheLoopIsIdle) {
    Rig rig;
    std::vector<std::shared_ptr<SizedMessage>> sent;
    for (int i = 0; i < 3; ++i) {
        sent.push_back(rig.send(most, "long " + std::to_string(i)));
    }
    // A short message behind long ones waits too, so that it is handled after them.
    rig.send(10, "short");
    for (int i = 0; i < 36; ++i) {
        sent.push_back(rig.send(most, "refused"));
    }
    // What fits the budget waits; the rest are answered unread at once, nothing counted.
    EXPECT_EQ(rig.intake->waiting(), 4u);
    for (std::size_t i = 0; i < rig.replies.size(); ++i) {
        EXPECT_EQ(rig.replies[i], i < 4 ? 0 : 1) << i;
    }
    for (const auto& message : sent) {
        EXPECT_EQ(message->counts, 0);
    }
    // Nothing is read while the page may still be posting.
    rig.queue.advance(MessageIntake::quietSeconds / 2);
    EXPECT_EQ(rig.handled.size(), 36u);
    // Once it has been quiet a moment, one is read per idle turn of the loop, in the order the
    // page posted them.
    rig.queue.advance(2 * MessageIntake::quietSeconds);
    std::vector<std::string> expected(36, "-");
    for (const char* text : {"long 0", "long 1", "long 2", "short"}) {
        expected.push_back(text);
    }
    EXPECT_EQ(rig.handled, expected);
    EXPECT_EQ(rig.intake->waiting(), 0u);
    EXPECT_EQ(rig.intake->budget().inFlight(), 0u);
}

TEST(MessageIntake, APageThatNeverStopsPostingStillHasItsLongMessageRead) {
    Rig rig;
    rig.send(most, "long");
    // A short message every 10 ms: each waits behind the long one, and the long one is read
    // once it has waited its longest.
    int sent = 0;
    while (rig.handled.empty() && sent < 1000) {
        rig.queue.advance(0.01);
        rig.send(10, "short");
        ++sent;
    }
    ASSERT_FALSE(rig.handled.empty());
    EXPECT_EQ(rig.handled.front(), "long");
    EXPECT_NEAR(rig.queue.now(), MessageIntake::longestWaitSeconds, 0.05);
}

TEST(MessageIntake, ShortMessagesAreReadAtOnceAndTheLimitsStillHold) {
    Rig rig;
    rig.send(100, "a");
    EXPECT_EQ(rig.handled, std::vector<std::string>{"a"});
    EXPECT_EQ(rig.replies[0], 1);
    // Past the longest message: refused from its length alone.
    auto tooLong = rig.send(most + 1, "too long");
    EXPECT_EQ(rig.replies[1], 1);
    EXPECT_EQ(tooLong->counts, 0);
    // Not text at all: handled at once, unread.
    rig.intake->receive(std::make_shared<fake::FakeIncomingMessage>(std::nullopt),
                        [](auto, auto) {});
    EXPECT_EQ(rig.handled, (std::vector<std::string>{"a", "-", "-"}));
    EXPECT_EQ(rig.queue.pending(), 0u);
}

TEST(MessageIntake, WhatIsLeftWaitingWhenTheIntakeGoesIsNeverRead) {
    Rig rig;
    auto waiting = rig.send(most, "long");
    rig.intake.reset();
    rig.queue.advance(MessageIntake::longestWaitSeconds);
    EXPECT_TRUE(rig.handled.empty());
    EXPECT_EQ(waiting->counts, 0);
}

}  // namespace
}  // namespace qm
