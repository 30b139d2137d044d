// A served file's name is page-controlled text (the request's path), and its content type is
// named from it. The first byte chooses how the system registry answers; the rest is the name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "platform/ContentTypeRegistry.h"
#include "scheme/ContentTypes.h"

namespace {

using qm::fuzz::require;

// Knows every extension or none, and remembers what it was asked.
class StubRegistry final : public qm::platform::ContentTypeRegistry {
  public:
    explicit StubRegistry(bool knowsAll) : knowsAll_(knowsAll) {}

    std::optional<std::string> preferredMIMETypeForExtension(
        const std::string& extension) const override {
        // Noted before the answer is chosen, so a lookup that finds nothing is counted too.
        asked.push_back(extension);
        if (!knowsAll_) {
            return std::nullopt;
        }
        return answerFor(extension);
    }

    // The extension is part of the answer, so asking about the wrong one shows in the type: "png"
    // gives "application/x-registered-png". Being static, it gives the expected value without
    // adding to `asked`.
    static std::string answerFor(std::string_view extension) {
        return "application/x-registered-" + std::string(extension);
    }

    // Mutable because the lookup is const but still has to record.
    mutable std::vector<std::string> asked;

  private:
    bool knowsAll_;
};

void checkExtension(std::string_view name, const std::string& extension) {
    require(extension.find_first_of("/.") == std::string::npos, "an extension with / or .");
    std::string_view last = name.substr(name.rfind('/') + 1);  // npos + 1 is 0
    if (!extension.empty()) {
        // For "a/b.tar.gz" the extension "gz" passes, while "tar.gz" has already failed for its
        // dot.
        require(last.ends_with("." + extension), "an extension that does not end the name");
    } else {
        // Empty is right for "name" and "name." but not for ".gz", whose dot has text after it.
        require(last.find('.') == std::string_view::npos || last.ends_with('.'),
                "an extension was missed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Only the lowest bit counts: 0 and 2 know nothing, 1 and 3 know everything.
    bool knowsAll = (data[0] & 1) != 0;
    // Made anew for each input, since the checks below rely on `asked` starting empty.
    StubRegistry registry(knowsAll);
    std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string extension = qm::ContentTypes::extension(name);
    checkExtension(name, extension);

    std::string type = qm::ContentTypes::forFileName(name, registry);
    require(!type.empty(), "an empty content type");
    // The name goes in with its letters as they are, yet "A.PNG" must get what "png" gets.
    std::string lower = qm::text::asciiLowercase(extension);
    if (auto fixed = qm::ContentTypes::fixed(lower)) {
        require(type == *fixed, "a game file type in other letters is not the table's");
        require(registry.asked.empty(), "the registry overrode the table");
    } else if (extension.empty()) {
        require(type == qm::ContentTypes::fallback, "a name without extension is not the fallback");
        require(registry.asked.empty(), "the registry was asked about nothing");
    } else {
        // Comparing the whole list catches a second lookup as well as a wrong one.
        require(registry.asked == std::vector<std::string>{lower},
                "the registry was not asked once, in lower case");
        std::string expected =
            knowsAll ? StubRegistry::answerFor(lower) : std::string(qm::ContentTypes::fallback);
        require(type == expected, "neither the registry's answer nor the fallback");
    }
    return 0;
}
