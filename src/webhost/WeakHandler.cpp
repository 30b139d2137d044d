/*
 * Passes a page message on while the shell still lives, and otherwise replies at once with neither
 * result nor error.
 */
#include "webhost/WeakHandler.h"

#include "webhost/GameShell.h"

namespace qm {

void WeakHandler::didReceiveScriptMessage(const platform::ScriptMessage& message,
                                          platform::ScriptReply reply) {
    auto shell = shell_.lock();
    if (!shell) {
        reply(std::nullopt, std::nullopt);
        return;
    }
    shell->handleMessage(message, std::move(reply));
}

}  // namespace qm
