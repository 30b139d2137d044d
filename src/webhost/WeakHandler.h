#pragma once

#include <memory>

#include "platform/WebView.h"

namespace qm {

class GameShell;

// Receives the page's messages for the shell without keeping the shell alive.
class WeakHandler final : public platform::ScriptMessageHandlerWithReply {
  public:
    explicit WeakHandler(std::weak_ptr<GameShell> shell) : shell_(std::move(shell)) {}

    void didReceiveScriptMessage(std::shared_ptr<platform::IncomingScriptMessage> message,
                                 platform::ScriptReply reply) override;

  private:
    std::weak_ptr<GameShell> shell_;
};

}  // namespace qm
