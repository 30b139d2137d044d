/*
 * Shows an update's download and then its installation in one small window. The constructor builds
 * and presents it, setProgress moves the bar, and setInstalling switches it for good to a state
 * that ignores progress and cancelling. The Cancel button and closing the window both go through
 * cancel(), which calls the owner's callback at most once and leaves the window up; only
 * destroying the object takes it down.
 */
#include "ui/gtk/UpdateProgressDialog.h"

#include <utility>
#include "common/Texts.h"

#include "ui/gtk/Accessibility.h"

namespace qm::gtk {

UpdateProgressDialog::UpdateProgressDialog(GtkWindow* parent, const updates::UpdateOffer& offer,
                                           std::function<void()> cancel)
    : title_(offer.applicationName + " " + offer.displayVersion), cancel_(std::move(cancel)) {
    window_ = sinkFloating(GTK_WINDOW(gtk_window_new()));
    GtkWindow* window = window_.get();
    gtk_window_set_title(window, tr("Updating").c_str());
    // A height of -1 lets the content decide it.
    gtk_window_set_default_size(window, 420, -1);
    gtk_window_set_resizable(window, FALSE);
    if (parent != nullptr) {
        gtk_window_set_transient_for(window, parent);
    }

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    for (auto side : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom,
                      &gtk_widget_set_margin_start, &gtk_widget_set_margin_end}) {
        side(content, 18);
    }
    heading_ = GTK_LABEL(gtk_label_new(Texts::fill(tr("Downloading %s\u2026"), {title_}).c_str()));
    gtk_label_set_xalign(heading_, 0.0f);
    gtk_box_append(GTK_BOX(content), GTK_WIDGET(heading_));
    bar_ = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_box_append(GTK_BOX(content), GTK_WIDGET(bar_));
    status_ = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_xalign(status_, 0.0f);
    gtk_widget_add_css_class(GTK_WIDGET(status_), "dim-label");
    gtk_box_append(GTK_BOX(content), GTK_WIDGET(status_));

    cancelButton_ = gtk_button_new_with_label(tr("Cancel").c_str());
    Accessibility::name(cancelButton_, tr("Cancel"));
    gtk_widget_set_halign(cancelButton_, GTK_ALIGN_END);
    connections_.push_back(connect<void(GtkButton*)>(GTK_BUTTON(cancelButton_), "clicked",
                                                     [this](GtkButton*) { this->cancel(); }));
    gtk_box_append(GTK_BOX(content), cancelButton_);

    gtk_window_set_child(window, content);
    Accessibility::closeOnEscape(window);
    // Closing is cancelling; the engine then dismisses the dialog. While installing, the
    // window stays until the swap is done.
    connections_.push_back(
        connect<gboolean(GtkWindow*)>(window, "close-request", [this](GtkWindow*) {
            this->cancel();
            // TRUE keeps GTK from destroying the window, which the owner takes down by deleting
            // this object.
            return TRUE;
        }));
    gtk_window_present(window);
}

UpdateProgressDialog::~UpdateProgressDialog() {
    // The handlers hold a bare this, so they are disconnected before the window goes.
    connections_.clear();
    gtk_window_destroy(window_.get());
}

void UpdateProgressDialog::setProgress(std::uint64_t received, std::uint64_t total) {
    // A total of zero means there is no fraction to show, and dividing by it would not give a
    // usable one. Late reports during installation must not pull the full bar back.
    if (installing_ || total == 0) {
        return;
    }
    // For example, 5000000 of 20000000 bytes sets the bar to 0.25.
    gtk_progress_bar_set_fraction(bar_, static_cast<double>(received) / static_cast<double>(total));
    GFree<char> done(g_format_size(received));
    GFree<char> all(g_format_size(total));
    gtk_label_set_text(status_, (std::string(done.get()) + " of " + all.get()).c_str());
}

void UpdateProgressDialog::setInstalling() {
    // From here on cancel() returns at once, which also covers closing the window; the insensitive
    // button alone would not.
    installing_ = true;
    gtk_label_set_text(heading_, Texts::fill(tr("Installing %s\u2026"), {title_}).c_str());
    gtk_label_set_text(status_, "");
    gtk_progress_bar_set_fraction(bar_, 1.0);
    gtk_widget_set_sensitive(cancelButton_, FALSE);
}

void UpdateProgressDialog::cancel() {
    if (installing_ || !cancel_) {
        return;
    }
    gtk_label_set_text(heading_, tr("Cancelling\u2026").c_str());
    gtk_widget_set_sensitive(cancelButton_, FALSE);
    // Emptying the member makes a second request do nothing. The callback runs from a local
    // because it may lead to this dialog's destruction, so it comes last and no member is used
    // after it.
    auto stop = std::exchange(cancel_, nullptr);
    stop();
}

}  // namespace qm::gtk
