/*
 * Shows a page's saved profiles and switches between two modes. Outside edit mode a click records
 * the item's name in selectedName_ and calls OnProfileSelected. Edit mode shows check boxes;
 * clicking an item toggles its check, and Delete removes every checked profile from the store and
 * the list. After any change of items, checks or mode, SetEditMode brings the tool bar, the labels
 * and the empty-list notice back in line with them.
 */
#include "programs/Tfr_ProfileList.h"

#include "programs/ProfileStore.h"
#include "ui/EventBoundary.h"
#include "ui/ListBox.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kItemHeight = 44;
constexpr int kMinimumHeight = 200;
constexpr int kToolBarHeight = 48;

// Buttons are at least 40 high and get their text through ui::SetText.
QPushButton* MakeButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    ui::SetText(button, text);
    return button;
}

} // namespace

Tfr_ProfileList::Tfr_ProfileList(QWidget* parent)
    : QWidget(parent), toolBar1_(new QFrame(this)), layLeft_(new QWidget(toolBar1_)),
      lbSavedProfiles_(new QLabel(layLeft_)), btDelete_(MakeButton("btDelete", "Delete", layLeft_)),
      btSave_(MakeButton("btSave", "Save", toolBar1_)), btEdit_(MakeButton("btEdit", "Edit", toolBar1_)),
      lvProfiles_(new ui::ListBox(this)), lbNothingSaved_(new QLabel(lvProfiles_->viewport()))
{
    setObjectName("ProfileList");
    toolBar1_->setObjectName("ToolBar1");
    toolBar1_->setFixedHeight(kToolBarHeight);
    layLeft_->setObjectName("layLeft");
    lbSavedProfiles_->setObjectName("lbSavedProfiles");
    ui::SetText(lbSavedProfiles_, "Profiles");
    // Delete stays hidden until SetEditMode shows it in edit mode, in the place the Profiles label
    // leaves.
    btDelete_->hide();
    lvProfiles_->setObjectName("lvProfiles");
    lvProfiles_->SetItemHeight(kItemHeight);
    lbNothingSaved_->setObjectName("lbNothingSaved");
    ui::SetText(lbNothingSaved_, "No Saved Profiles");
    lbNothingSaved_->setAlignment(Qt::AlignCenter);
    lbNothingSaved_->setEnabled(false);

    auto* leftLayout = new QHBoxLayout(layLeft_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lbSavedProfiles_);
    leftLayout->addWidget(btDelete_);
    auto* barLayout = new QHBoxLayout(toolBar1_);
    barLayout->setContentsMargins(8, 4, 8, 4);
    barLayout->addWidget(layLeft_);
    barLayout->addStretch(1);
    barLayout->addWidget(btSave_);
    barLayout->addWidget(btEdit_);
    // The "No Saved Profiles" label is laid out over the list's viewport, so it shows inside the
    // empty list and not beside it.
    auto* emptyLayout = new QVBoxLayout(lvProfiles_->viewport());
    emptyLayout->addWidget(lbNothingSaved_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar1_);
    layout->addWidget(lvProfiles_, 1);
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    ui::Connect(btEdit_, &QPushButton::clicked, this, [this] { btEditClick(); });
    ui::Connect(btDelete_, &QPushButton::clicked, this, [this] { DeleteChecked(); });
    ui::Connect(lvProfiles_, &ui::ListBox::itemClicked, this,
                [this](QListWidgetItem* item) { lvProfilesItemClick(item); });
    ui::Connect(lvProfiles_, &ui::ListBox::checkChanged, this, [this] { lvProfilesChangeCheck(); });
    SetEditMode();
}

void Tfr_ProfileList::Fill(const std::string& key)
{
    profileKey_ = key;
    const std::vector<std::string> names = profiles::ListedProfileNames(key);
    {
        // Blocking the list's signals keeps the clear and the refill from firing check changes,
        // which would call SetEditMode once per item.
        const QSignalBlocker quiet(lvProfiles_);
        lvProfiles_->clear();
        for (const std::string& name : names)
            lvProfiles_->AddItem(QString::fromStdString(name));
    }
    SetEditMode();
}

bool Tfr_ProfileList::InEditMode() const
{
    return lvProfiles_->ShowCheckboxes();
}

void Tfr_ProfileList::SetEditMode()
{
    const bool empty = lvProfiles_->count() == 0;
    // With no items edit mode ends, so an emptied list never leaves the Done button and a disabled
    // Delete showing.
    if (empty)
        lvProfiles_->SetShowCheckboxes(false);
    const bool editing = InEditMode();
    lbNothingSaved_->setVisible(empty);
    ui::SetText(btEdit_, editing ? "Done" : "Edit");
    btEdit_->setEnabled(!empty);
    lbSavedProfiles_->setVisible(!editing);
    btDelete_->setVisible(editing);
    ui::SetText(btDelete_, "Delete");
    // Delete is enabled only while at least one item is checked.
    btDelete_->setEnabled(CheckedCount() > 0);
}

void Tfr_ProfileList::btEditClick()
{
    lvProfiles_->SetShowCheckboxes(!InEditMode());
    SetEditMode();
}

void Tfr_ProfileList::lvProfilesItemClick(QListWidgetItem* item)
{
    if (InEditMode()) {
        // In edit mode a click only flips the item's check and never loads a profile.
        lvProfiles_->SetChecked(item, !lvProfiles_->IsChecked(item));
        SetEditMode();
        return;
    }
    selectedName_ = item->text().toStdString();
    if (OnProfileSelected)
        OnProfileSelected();
}

void Tfr_ProfileList::lvProfilesChangeCheck()
{
    SetEditMode();
}

int Tfr_ProfileList::CheckedCount() const
{
    int checked = 0;
    for (int i = 0; i < lvProfiles_->count(); ++i)
        if (lvProfiles_->IsChecked(lvProfiles_->item(i)))
            ++checked;
    return checked;
}

void Tfr_ProfileList::DeleteChecked()
{
    {
        const QSignalBlocker quiet(lvProfiles_);
        // The loop runs from the last index down, so taking an item out never shifts the indexes
        // still to be visited.
        for (int i = lvProfiles_->count() - 1; i >= 0; --i) {
            QListWidgetItem* item = lvProfiles_->item(i);
            if (!lvProfiles_->IsChecked(item))
                continue;
            // The profile leaves the store before its item leaves the list; takeItem hands the
            // item back to the caller, hence the delete.
            DeleteProfile(item->text().toStdString());
            delete lvProfiles_->takeItem(i);
        }
    }
    // Signals were blocked during the loop, so the tool bar is brought up to date once here.
    SetEditMode();
}

void Tfr_ProfileList::DeleteProfile(const std::string& name)
{
    profiles::DeleteProfile(profileKey_, name);
}
