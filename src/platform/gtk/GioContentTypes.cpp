#include "platform/gtk/GioContentTypes.h"

#include <gio/gio.h>

#include "platform/gtk/GObjectRef.h"

namespace qm::gtk {

std::optional<std::string> GioContentTypes::preferredMIMETypeForExtension(
    const std::string& extension) const {
    std::string name = "file." + extension;
    gboolean uncertain = FALSE;
    GCharPtr type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    // Folders and other non-data types, and mere guesses, do not name a file's content.
    if (!type || uncertain || g_content_type_is_unknown(type.get()) ||
        g_str_has_prefix(type.get(), "inode/")) {
        return std::nullopt;
    }
    GCharPtr mime(g_content_type_get_mime_type(type.get()));
    if (!mime) {
        return std::nullopt;
    }
    return std::string(mime.get());
}

}  // namespace qm::gtk
