#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/WebView.h"

namespace qm {

// A message the page posted to the "shell" handler: JSON text of an object with a string
// "type", an optional "payload" and an optional "id".
struct PageMessage {
    std::string type;
    std::optional<nlohmann::json> payload;  // absent without a "payload" member
    bool hasId = false;

    // Absent for anything that is not such a text: the message is then dropped silently.
    static std::optional<PageMessage> parse(const platform::ScriptMessage& message);

    // How a payload reads in a "page: " line: a string as its characters, anything else as
    // compact JSON, and a missing payload as nothing. A payload handed over is moved, not copied.
    static std::string payloadText(std::optional<nlohmann::json> payload);
};

}  // namespace qm
