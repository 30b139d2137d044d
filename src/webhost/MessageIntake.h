#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/MainQueue.h"
#include "platform/WebView.h"
#include "webhost/MessageBudget.h"

namespace qm {

// Takes in the page's messages as they arrive, and reads them in the order they came.
//
// A page can post many long messages at once, and each waits in the main process, with its
// text, until the main loop takes it in; counting and copying a long text takes the main loop
// tens of milliseconds, while the rest pile up behind it. So a long message is only noted as it
// arrives, its least size held against the budget, and read once the page has been quiet for a
// moment and the main loop is idle, after everything that came with it was taken in and, past
// the budget, refused unread at once. A short message is read at once unless earlier ones still
// wait, so the order stays the page's.
class MessageIntake : public std::enable_shared_from_this<MessageIntake> {
  public:
    using Handler =
        std::function<void(const platform::ScriptMessage&, const platform::ScriptReply&)>;

    // Texts longer than this (at least, in UTF-8) wait for the idle main loop.
    static constexpr std::size_t longMessageBytes = 64 * 1024;
    // How long the page must have posted nothing before a waiting message is read, and how long
    // one waits at most, however busy the page: a burst arrives over tens of milliseconds.
    static constexpr double quietSeconds = 0.05;
    static constexpr double longestWaitSeconds = 1.0;

    // `handle` gets each message, read or (past the limits) without its text, and answers it.
    static std::shared_ptr<MessageIntake> create(platform::MainQueue& mainQueue, Handler handle);

    void receive(std::shared_ptr<platform::IncomingScriptMessage> message,
                 platform::ScriptReply reply);

    std::size_t waiting() const { return waiting_.size(); }
    const MessageBudget& budget() const { return budget_; }

  private:
    struct Waiting {
        std::shared_ptr<platform::IncomingScriptMessage> message;
        platform::ScriptReply reply;
        // Its least size, as it arrived: what it holds of the budget while it waits.
        std::optional<std::size_t> least;
        double since = 0;
    };

    MessageIntake(platform::MainQueue& mainQueue, Handler handle);
    void read(const platform::IncomingScriptMessage& message, std::optional<std::size_t> least,
              const platform::ScriptReply& reply);
    void readNextWhenIdle();

    platform::MainQueue& mainQueue_;
    Handler handle_;
    MessageBudget budget_;
    std::deque<Waiting> waiting_;
    double lastArrival_ = 0;
};

}  // namespace qm
