/*
 * Holds a failure as one of three kinds and puts it into words only when asked. description() and
 * shown() both call render(), differing only in the flag that picks English or the player's
 * language. Values are failures themselves, so render() descends through them with the same flag,
 * and Texts::fill then sets the results into the pattern.
 */
#include "common/Failure.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "common/Texts.h"

namespace qm {

Failure::Failure(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}

Failure::Failure(const char* text) : kind_(Kind::Text), text_(text != nullptr ? text : "") {}

// A null pattern is stored as empty text, since a std::string can't be built from null.
Failure::Failure(const char* pattern, std::vector<Failure> values)
    : kind_(Kind::Pattern), text_(pattern != nullptr ? pattern : ""), values_(std::move(values)) {}

Failure Failure::ofSystemError(int error) {
    Failure failure("");
    failure.kind_ = Kind::SystemError;
    failure.error_ = error;
    return failure;
}

std::string Failure::description() const {
    return render(false);
}

std::string Failure::shown() const {
    return render(true);
}

std::string Failure::render(bool translated) const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::SystemError: {
            // strerror follows LC_MESSAGES where the C library's catalogues are installed, so the
            // log's English comes from the untranslated table.
            const char* english = ::strerrordesc_np(error_);
            // An error number without a description, say 9999, gives "error 9999" in both
            // languages.
            if (!translated || english == nullptr) {
                return english != nullptr ? english : "error " + std::to_string(error_);
            }
            return std::strerror(error_);
        }
        case Kind::Pattern:
            break;
    }
    std::vector<std::string> filled;
    filled.reserve(values_.size());
    for (const Failure& value : values_) {
        filled.push_back(value.render(translated));
    }
    std::string pattern = translated ? Texts::translate(std::string_view(text_)) : text_;
    return Texts::fill(pattern, filled);
}

}  // namespace qm
