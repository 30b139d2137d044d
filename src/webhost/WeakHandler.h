#pragma once

#include <memory>

#include "platform/WebView.h"

namespace qm {

class GameShell;

// Receives the page's messages for the shell without keeping the shell alive.
class WeakHandler final : public platform::ScriptMessageHandlerWithReply {
  public:
    explicit WeakHandler(std::weak_ptr<GameShell> shell) : shell_(std::move(shell)) {}

    bool mayReadMessage(std::size_t bytes) override;
    void didReceiveScriptMessage(const platform::ScriptMessage& message,
                                 platform::ScriptReply reply) override;

  private:
    std::weak_ptr<GameShell> shell_;
};

}  // namespace qm
