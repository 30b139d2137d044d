#include "ui/gtk/GioContentTypes.h"

#include <gio/gio.h>

#include "ui/gtk/Holders.h"

namespace qm::gtk {

std::optional<std::string> GioContentTypes::preferredMIMETypeForExtension(
    const std::string& extension) const {
    std::string name = "file." + extension;
    // Guessed from the name alone: GIO calls text types uncertain without data to sniff,
    // so only an unknown type or a non-data type (a folder, say) counts as no answer.
    GFree<char> type(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
    if (!type || g_content_type_is_unknown(type.get()) || g_str_has_prefix(type.get(), "inode/")) {
        return std::nullopt;
    }
    GFree<char> mime(g_content_type_get_mime_type(type.get()));
    if (!mime) {
        return std::nullopt;
    }
    return std::string(mime.get());
}

}  // namespace qm::gtk
