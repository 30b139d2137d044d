// Everything the page posts to the shell, and every value a dispatch returns, is page text.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "webhost/PageCall.h"
#include "webhost/PageMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string body(reinterpret_cast<const char*>(data), size);

    auto message = qm::PageMessage::parse(qm::platform::ScriptMessage{std::string_view(body)});
    if (message) {
        // Parsed JSON holds only UTF-8 text, and so must everything made from it.
        require(qm::text::isValidUtf8(message->type), "type is not UTF-8");
        std::string payload = qm::PageMessage::payloadText(message->payload);
        require(qm::text::isValidUtf8(payload), "payload text is not UTF-8");
        if (!message->payload) {
            require(payload.empty(), "a missing payload reads as something");
        } else if (message->payload->is_string()) {
            require(payload == message->payload->get<std::string>(), "string payload altered");
        }
        require(qm::PageCall::dispatchScript(
                    message->type,
                    nlohmann::json::array({message->payload ? *message->payload : nullptr}))
                    .has_value(),
                "parsed text cannot be sent back");
    }
    require(!qm::PageMessage::parse(qm::platform::ScriptMessage{std::nullopt}),
            "a message without text parsed");

    (void)qm::PageCall::integerValue(qm::platform::ScriptResult::value(body, body));
    return 0;
}
