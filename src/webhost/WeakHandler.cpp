/*
 * Passes a page message on to the shell while it lives, and answers with neither result nor error
 * once it is gone.
 */
#include "webhost/WeakHandler.h"

#include "webhost/GameShell.h"

namespace qm {

void WeakHandler::didReceiveScriptMessage(std::shared_ptr<platform::IncomingScriptMessage> message,
                                          platform::ScriptReply reply) {
    auto shell = shell_.lock();
    if (!shell) {
        reply(std::nullopt, std::nullopt);
        return;
    }
    shell->receiveMessage(std::move(message), std::move(reply));
}

}  // namespace qm
