#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"
#include "updates/engine/UpdateUserInterface.h"

namespace qm::gtk {

// "A new version is available": the display versions, the notes as plain text, and Install and
// Relaunch (the default), Skip This Version, Remind Me Later. Closing it reminds later.
class UpdateOfferDialog {
  public:
    using Answer = std::function<void(updates::UpdateChoice)>;

    // Shows the dialog; answer runs once, when it is answered or closed.
    static std::shared_ptr<UpdateOfferDialog> present(GtkWindow* parent,
                                                      const updates::UpdateOffer& offer,
                                                      Answer answer);
    ~UpdateOfferDialog();
    UpdateOfferDialog(const UpdateOfferDialog&) = delete;
    UpdateOfferDialog& operator=(const UpdateOfferDialog&) = delete;

    // Closes it without an answer.
    void close();

  private:
    explicit UpdateOfferDialog(Answer answer) : answer_(std::move(answer)) {}
    void build(GtkWindow* parent, const updates::UpdateOffer& offer);
    static GtkWidget* notesView(const std::string& notes);
    // Skip on the left, Remind Me Later and Install and Relaunch (given back) on the right.
    GtkWidget* buttonRow(GtkWidget*& install);
    GtkWidget* addButton(GtkWidget* row, const std::string& title, updates::UpdateChoice choice);
    void choose(updates::UpdateChoice choice);

    Answer answer_;
    GObjectRef<GtkWindow> window_;
    std::vector<SignalConnection> connections_;
    // Keeps this alive while the window shows; dropped once answered.
    std::shared_ptr<UpdateOfferDialog> self_;
};

}  // namespace qm::gtk
