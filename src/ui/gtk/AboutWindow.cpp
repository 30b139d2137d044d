#include "ui/gtk/AboutWindow.h"

#include <map>
#include <string>

#include "common/Texts.h"
#include "platform/Bundle.h"

namespace qm::gtk {

namespace {

// The licences GTK names and links itself, by their SPDX ids.
GtkLicense knownLicense(const std::string& spdx) {
    static const std::map<std::string, GtkLicense> licenses = {
        {"GPL-2.0-or-later", GTK_LICENSE_GPL_2_0},
        {"GPL-3.0-or-later", GTK_LICENSE_GPL_3_0},
        {"GPL-2.0-only", GTK_LICENSE_GPL_2_0_ONLY},
        {"GPL-3.0-only", GTK_LICENSE_GPL_3_0_ONLY},
        {"LGPL-2.1-or-later", GTK_LICENSE_LGPL_2_1},
        {"LGPL-3.0-or-later", GTK_LICENSE_LGPL_3_0},
        {"LGPL-2.1-only", GTK_LICENSE_LGPL_2_1_ONLY},
        {"LGPL-3.0-only", GTK_LICENSE_LGPL_3_0_ONLY},
        {"AGPL-3.0-or-later", GTK_LICENSE_AGPL_3_0},
        {"AGPL-3.0-only", GTK_LICENSE_AGPL_3_0_ONLY},
        {"MIT", GTK_LICENSE_MIT_X11},
        {"BSD-2-Clause", GTK_LICENSE_BSD},
        {"BSD-3-Clause", GTK_LICENSE_BSD_3},
        {"Apache-2.0", GTK_LICENSE_APACHE_2_0},
        {"MPL-2.0", GTK_LICENSE_MPL_2_0},
        {"Artistic-2.0", GTK_LICENSE_ARTISTIC},
    };
    auto found = licenses.find(spdx);
    return found != licenses.end() ? found->second : GTK_LICENSE_CUSTOM;
}

// What the window says of a licence GTK doesn't know: its SPDX expression as the game gives it,
// or, for the usual mark of a licence of the studio's own, that it keeps all rights.
std::string licenseText(const std::string& spdx) {
    if (spdx == "LicenseRef-proprietary") {
        return tr("All rights reserved.");
    }
    return Texts::fill(tr("Licence: %s"), {spdx});
}

}  // namespace

void AboutWindow::show(GtkWindow* parent, const platform::Bundle& bundle) {
    const InformationDictionary& info = bundle.infoDictionary();
    const GameListing& listing = bundle.listing();
    GtkAboutDialog* about = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
    gtk_about_dialog_set_program_name(about, info.name().c_str());
    gtk_about_dialog_set_version(about, info.displayVersion().c_str());
    if (!info.applicationId().empty()) {
        gtk_about_dialog_set_logo_icon_name(about, info.applicationId().c_str());
    }
    // Entries the listing lacks are left out rather than shown empty.
    // The summary in the player's language where the game's folder translates it.
    if (std::string summary = listing.summary(); !summary.empty()) {
        gtk_about_dialog_set_comments(about, tr(summary.c_str()).c_str());
    }
    if (std::string homepage = listing.homepage(); !homepage.empty()) {
        gtk_about_dialog_set_website(about, homepage.c_str());
    }
    // A licence GTK knows gets its own name and link; any other is named under the copyright
    // line, as GNOME's own applications name theirs.
    std::string spdx = listing.license();
    GtkLicense license = spdx.empty() ? GTK_LICENSE_UNKNOWN : knownLicense(spdx);
    if (license != GTK_LICENSE_CUSTOM && license != GTK_LICENSE_UNKNOWN) {
        gtk_about_dialog_set_license_type(about, license);
    }
    std::string copyright =
        listing.developer().empty() ? std::string() : "© " + listing.developer();
    if (license == GTK_LICENSE_CUSTOM) {
        copyright += (copyright.empty() ? "" : "\n") + licenseText(spdx);
    }
    if (!copyright.empty()) {
        gtk_about_dialog_set_copyright(about, copyright.c_str());
    }
    GtkWindow* window = GTK_WINDOW(about);
    if (parent != nullptr) {
        gtk_window_set_transient_for(window, parent);
    }
    gtk_window_set_modal(window, TRUE);
    // GTK owns a shown toplevel until it is closed; the close button destroys it.
    gtk_window_set_hide_on_close(window, FALSE);
    gtk_window_present(window);
}

}  // namespace qm::gtk
