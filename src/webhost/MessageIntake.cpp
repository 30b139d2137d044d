#include "webhost/MessageIntake.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qm {

std::shared_ptr<MessageIntake> MessageIntake::create(platform::MainQueue& mainQueue,
                                                     Handler handle) {
    return std::shared_ptr<MessageIntake>(new MessageIntake(mainQueue, std::move(handle)));
}

MessageIntake::MessageIntake(platform::MainQueue& mainQueue, Handler handle)
    : mainQueue_(mainQueue), handle_(std::move(handle)) {}

void MessageIntake::receive(std::shared_ptr<platform::IncomingScriptMessage> message,
                            platform::ScriptReply reply) {
    lastArrival_ = mainQueue_.now();
    std::optional<std::size_t> least = message->leastBytes();
    bool isLong = least && *least > longMessageBytes;
    if (waiting_.empty() && !isLong) {
        read(*message, least, reply);
        return;
    }
    if (!budget_.admit(least.value_or(0))) {
        // Refused at the cost of reading its length; the page's promise settles with nothing.
        handle_(platform::ScriptMessage{}, reply);
        return;
    }
    waiting_.push_back({std::move(message), std::move(reply), least, lastArrival_});
    if (waiting_.size() == 1) {
        readNextWhenIdle();
    }
}

void MessageIntake::read(const platform::IncomingScriptMessage& message,
                         std::optional<std::size_t> least, const platform::ScriptReply& reply) {
    std::optional<std::size_t> size;
    if (least && budget_.couldAdmit(*least)) {
        size = message.countBytes();
    }
    if (!size || !budget_.admit(*size)) {
        handle_(platform::ScriptMessage{}, reply);
        return;
    }
    std::string text = message.readText();
    platform::ScriptMessage read;
    read.bodyText = std::string_view(text);
    handle_(read, reply);
    budget_.release(*size);
}

void MessageIntake::readNextWhenIdle() {
    // One message per idle turn, so that whatever arrives meanwhile is taken in between, and
    // only once the page has been quiet for a moment.
    std::weak_ptr<MessageIntake> weak = weak_from_this();
    mainQueue_.whenIdle([weak] {
        auto self = weak.lock();
        if (!self || self->waiting_.empty()) {
            return;
        }
        double now = self->mainQueue_.now();
        double quietFor = now - self->lastArrival_;
        double waited = now - self->waiting_.front().since;
        if (quietFor < quietSeconds && waited < longestWaitSeconds) {
            // At least a millisecond, so a clock that can't tell the two times apart still
            // moves on.
            self->mainQueue_.asyncAfter(std::max(quietSeconds - quietFor, 0.001), [weak] {
                if (auto again = weak.lock()) {
                    again->readNextWhenIdle();
                }
            });
            return;
        }
        Waiting next = std::move(self->waiting_.front());
        self->waiting_.pop_front();
        self->budget_.release(next.least.value_or(0));
        self->read(*next.message, next.least, next.reply);
        if (!self->waiting_.empty()) {
            self->readNextWhenIdle();
        }
    });
}

}  // namespace qm
