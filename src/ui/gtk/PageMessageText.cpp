/*
 * Holds a page message's string and lets the core learn its size before copying it. leastBytes is
 * a cheap lower bound, countBytes the exact UTF-8 size, and readText makes the copy. A value that
 * isn't a string is dropped in the constructor, and the other methods take the empty value_ to
 * mean no text.
 */
#include "ui/gtk/PageMessageText.h"

namespace qm::gtk {

PageMessageText::PageMessageText(JSCValue* value) {
    if (value != nullptr && jsc_value_is_string(value)) {
        value_ = GObjectRef<JSCValue>::retain(value);
    }
}

std::optional<std::size_t> PageMessageText::leastBytes() const {
    if (!value_) {
        return std::nullopt;
    }
    // The length in UTF-16 code units, read without a copy of the text.
    auto length =
        GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(value_.get(), "length"));
    if (!length || !jsc_value_is_number(length.get()) || jsc_value_to_double(length.get()) < 0) {
        return std::nullopt;
    }
    // A UTF-16 unit needs at least one byte in UTF-8, so the length never exceeds the byte count.
    return static_cast<std::size_t>(jsc_value_to_double(length.get()));
}

std::optional<std::size_t> PageMessageText::countBytes() const {
    if (!value_) {
        return std::nullopt;
    }
    // Counted by the script engine over the string as it stands: two units of a surrogate pair
    // make four bytes.
    static constexpr char counter[] =
        "(s) => { let n = s.length; for (let i = 0; i < s.length; ++i) {"
        " const c = s.charCodeAt(i); if (c >= 0x80) n += c >= 0x800 && (c < 0xd800 || c > 0xdfff)"
        " ? 2 : 1; } return n; }";
    // For "aé€" the counter starts at 3, adds 1 for é and 2 for €, and gives 6. The context is
    // borrowed from the value, so it isn't adopted as the results are.
    JSCContext* context = jsc_value_get_context(value_.get());
    auto count = GObjectRef<JSCValue>::adopt(jsc_context_evaluate(context, counter, -1));
    std::optional<std::size_t> size;
    if (count && jsc_value_is_function(count.get())) {
        auto counted = GObjectRef<JSCValue>::adopt(
            jsc_value_function_call(count.get(), JSC_TYPE_VALUE, value_.get(), G_TYPE_NONE));
        if (counted && jsc_value_is_number(counted.get())) {
            double bytes = jsc_value_to_double(counted.get());
            if (bytes >= 0) {
                size = static_cast<std::size_t>(bytes);
            }
        }
    }
    // A failed evaluation or call leaves its exception on the context, where later users would
    // find it.
    jsc_context_clear_exception(context);
    return size;
}

std::string PageMessageText::readText() const {
    if (!value_) {
        return std::string();
    }
    GFree<char> text(jsc_value_to_string(value_.get()));
    return text ? std::string(text.get()) : std::string();
}

}  // namespace qm::gtk
