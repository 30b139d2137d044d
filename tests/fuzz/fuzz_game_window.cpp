// info.json's window and engine entries, as whatever a damaged or hand-edited file holds: the
// program must read a usable window from any JSON, never one it could not show.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/InformationDictionary.h"
#include "common/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = qm::JsonText::parse(text);
    if (!parsed) {
        return 0;
    }
    qm::InformationDictionary dictionary;
    dictionary.values = std::move(*parsed);
    qm::GameWindow window = dictionary.window();
    for (int side : {window.width, window.height, window.minimumWidth, window.minimumHeight}) {
        require(side >= 200 && side <= 16384, "a side out of bounds");
    }
    require(window.minimumWidth <= window.width && window.minimumHeight <= window.height,
            "a minimum above the page's size");
    require(window.resizable ||
                (window.minimumWidth == window.width && window.minimumHeight == window.height),
            "a fixed window with a minimum of its own");
    (void)dictionary.engine();
    return 0;
}
