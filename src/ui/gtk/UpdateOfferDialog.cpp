/*
 * Builds the window that offers an update and turns a button press or a close into exactly one
 * answer. The dialog owns itself through self_ from present() until it is answered or closed, so
 * the caller need not keep the pointer it gets. Buttons and the window's close request all lead to
 * choose(), which takes the window down first and answers afterwards. close() takes the same
 * window down but leaves the answer uncalled.
 */
#include "ui/gtk/UpdateOfferDialog.h"

#include "common/Texts.h"
#include "ui/gtk/Accessibility.h"
#include "updates/UpdatePrompts.h"

namespace qm::gtk {

namespace {

GtkWidget* plainLabel(const std::string& text, bool wrap) {
    // gtk_label_new sets text, never markup: the feed's words are shown as they are.
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_wrap(GTK_LABEL(label), wrap);
    // Limits the natural width to 60 characters, so a long heading wraps instead of widening the
    // window.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    return label;
}

}  // namespace

std::shared_ptr<UpdateOfferDialog> UpdateOfferDialog::present(GtkWindow* parent,
                                                              const updates::UpdateOffer& offer,
                                                              Answer answer) {
    // The constructor is private, which make_shared could not reach.
    std::shared_ptr<UpdateOfferDialog> dialog(new UpdateOfferDialog(std::move(answer)));
    // Must come before build(): addButton makes its weak pointers from self_, and from an empty
    // one they would never lock, leaving the buttons dead.
    dialog->self_ = dialog;
    dialog->build(parent, offer);
    return dialog;
}

UpdateOfferDialog::~UpdateOfferDialog() {
    // The close-request handler holds a bare this, so the handlers go before the window does.
    connections_.clear();
    if (window_) {
        gtk_window_destroy(window_.get());
    }
}

void UpdateOfferDialog::build(GtkWindow* parent, const updates::UpdateOffer& offer) {
    window_ = sinkFloating(GTK_WINDOW(gtk_window_new()));
    GtkWindow* window = window_.get();
    gtk_window_set_title(window, tr("Software Update").c_str());
    gtk_window_set_default_size(window, 520, 400);
    if (parent != nullptr) {
        gtk_window_set_transient_for(window, parent);
    }

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    for (auto side : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom,
                      &gtk_widget_set_margin_start, &gtk_widget_set_margin_end}) {
        side(content, 18);
    }
    GtkWidget* heading = plainLabel(updates::UpdatePrompts::offerHeading(offer), true);
    gtk_widget_add_css_class(heading, "title-3");
    gtk_box_append(GTK_BOX(content), heading);
    gtk_box_append(GTK_BOX(content),
                   plainLabel(updates::UpdatePrompts::offerQuestion(offer), true));
    GtkWidget* notesTitle = plainLabel(tr("Release Notes:"), false);
    gtk_widget_add_css_class(notesTitle, "heading");
    gtk_box_append(GTK_BOX(content), notesTitle);
    gtk_box_append(GTK_BOX(content), notesView(offer.notes));
    GtkWidget* install = nullptr;
    gtk_box_append(GTK_BOX(content), buttonRow(install));

    gtk_window_set_child(window, content);
    gtk_window_set_default_widget(window, install);
    Accessibility::closeOnEscape(window);
    connections_.push_back(
        connect<gboolean(GtkWindow*)>(window, "close-request", [this](GtkWindow*) {
            choose(updates::UpdateChoice::RemindLater);
            // TRUE stops GTK's own handling, which would destroy the window; choose() has already
            // done that.
            return TRUE;
        }));
    gtk_window_present(window);
    // The button has to be inside the window before it can become its default widget or take the
    // focus, so both wait until the content is set.
    gtk_widget_grab_focus(install);
}

GtkWidget* UpdateOfferDialog::notesView(const std::string& notes) {
    // Plain text in a read-only view: the notes come from the feed and are never markup.
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 6);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 6);
    // The length is passed along, so GTK does not have to measure the text.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), notes.c_str(),
                             static_cast<int>(notes.size()));
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), view);
    gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(scroller), TRUE);
    // The notes take whatever height is left over, and longer ones scroll.
    gtk_widget_set_vexpand(scroller, TRUE);
    return scroller;
}

GtkWidget* UpdateOfferDialog::buttonRow(GtkWidget*& install) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    addButton(row, tr("Skip This Version"), updates::UpdateChoice::Skip);
    GtkWidget* gap = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The empty box absorbs the spare width and so pushes the two buttons after it to the right
    // edge.
    gtk_widget_set_hexpand(gap, TRUE);
    gtk_box_append(GTK_BOX(row), gap);
    addButton(row, tr("Remind Me Later"), updates::UpdateChoice::RemindLater);
    install = addButton(row, tr("Install and Relaunch"), updates::UpdateChoice::Install);
    gtk_widget_add_css_class(install, "suggested-action");
    return row;
}

GtkWidget* UpdateOfferDialog::addButton(GtkWidget* row, const std::string& title,
                                        updates::UpdateChoice choice) {
    GtkWidget* button = gtk_button_new_with_label(title.c_str());
    Accessibility::name(button, title);
    // A copy of self_ in the handler would be a cycle, with the dialog owning the connection and
    // the connection owning the dialog. The weak pointer avoids that, and locking it keeps the
    // dialog alive while choose() runs.
    std::weak_ptr<UpdateOfferDialog> weak = self_;
    connections_.push_back(
        connect<void(GtkButton*)>(GTK_BUTTON(button), "clicked", [weak, choice](GtkButton*) {
            if (auto dialog = weak.lock()) {
                dialog->choose(choice);
            }
        }));
    gtk_box_append(GTK_BOX(row), button);
    return button;
}

void UpdateOfferDialog::choose(updates::UpdateChoice choice) {
    // Taken out of the member before anything else happens, so a second call finds no answer and
    // stays silent. The local copy also remains usable whatever the callback does to this dialog.
    Answer answer = std::move(answer_);
    answer_ = nullptr;
    // Released at the end of this call, after the answer, which may show the next dialog.
    auto keep = std::move(self_);
    close();
    if (answer) {
        answer(choice);
    }
}

void UpdateOfferDialog::close() {
    // Disconnecting first means no handler can run while the window is being destroyed.
    connections_.clear();
    if (window_) {
        auto window = std::move(window_);
        gtk_window_destroy(window.get());
    }
    // This may release the last reference and delete the dialog, so nothing may touch a member
    // after it. When choose() is the caller, self_ is already empty and its local keep holds the
    // dialog.
    self_.reset();
}

}  // namespace qm::gtk
