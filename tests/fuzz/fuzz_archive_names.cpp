// An update archive's entry names and link targets decide where its bytes land. The input is
// an entry name, a NUL, and the target of a symbolic link with that name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ArchivePaths.h"
#include "FuzzCheck.h"
#include "updates/engine/ArchiveExtractor.h"

namespace {

using qm::fuzz::require;
using qm::updates::ArchiveExtractor;

void checkRelativeName(std::string_view name, const std::optional<std::string>& relative) {
    require(relative.has_value() == qm::fuzz::nameInside(name),
            relative ? "a name leading out accepted" : "a name inside refused");
    if (!relative) {
        return;
    }
    require(!relative->starts_with('/'), "a relative name starts with /");
    // Every part is a name: no leading, doubled or trailing "/", no "." and no "..".
    std::string_view rest = *relative;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        auto part = rest.substr(0, slash);
        require(!part.empty() && part != "." && part != "..", "a part that is not a name");
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        require(slash == std::string_view::npos || !rest.empty(), "a trailing /");
    }
    require(qm::fuzz::namesIn(*relative) == qm::fuzz::namesIn(name), "the names changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto nul = input.find('\0');
    std::string_view name = input.substr(0, nul);

    auto relative = ArchiveExtractor::relativeName(name);
    checkRelativeName(name, relative);
    if (nul == std::string_view::npos || !relative || relative->empty()) {
        return 0;
    }

    // The extractor asks only about links it has already named relatively.
    std::string_view target = input.substr(nul + 1);
    bool inside = ArchiveExtractor::linkStaysInside(*relative, target);
    require(inside == qm::fuzz::linkInside(*relative, target),
            inside ? "a link leading out passes" : "a link inside is refused");
    return 0;
}
