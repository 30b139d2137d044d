// What the page gives the shell to say for it is page text, said by the screen reader as it is.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "webhost/PageSpeech.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string text(reinterpret_cast<const char*>(data), size);

    std::string spoken = qm::PageSpeech::spokenText(text);
    require(qm::text::isValidUtf8(spoken), "spoken text is not UTF-8");
    require(spoken.size() <= qm::PageSpeech::maxTextBytes, "spoken text is too long");
    require(qm::PageSpeech::spokenText(spoken) == spoken, "spoken text changes when said again");
    require(spoken.empty() || (spoken.front() != ' ' && spoken.back() != ' '),
            "spoken text has a blank at an end");
    require(spoken.find("  ") == std::string::npos, "spoken text has a run of blanks");
    // Nothing a terminal or a line reader would act on: what is left prints as it stands.
    require(qm::text::oneLine(spoken) == spoken, "spoken text holds a control");
    double seconds = qm::PageSpeech::speakingTime(spoken);
    require(seconds > 0 && seconds <= 10, "speaking time out of bounds");
    return 0;
}
