#include "webhost/WeakHandler.h"

#include "webhost/GameShell.h"

namespace qm {

bool WeakHandler::mayReadMessage(std::size_t bytes) {
    auto shell = shell_.lock();
    return shell && shell->mayReadMessage(bytes);
}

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
