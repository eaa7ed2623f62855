#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QListWidgetItem;
class QPushButton;

namespace ui {
class ListBox;
}

// The profile list that each program page shows below its rows: the saved profiles of the
// page's array, newest first, without the automatic profile. A click loads one (through the
// page's OnProfileSelected); Edit shows a check box on every item, and Delete removes the
// checked profiles from the store at once, without asking. The Save button belongs to the page.
// Placed last and stretched in a page's resizable scroll box, the frame fills the room the
// rows leave and is never less than 200 high: with less room the page scrolls.
class Tfr_ProfileList : public QWidget {
    Q_OBJECT
public:
    explicit Tfr_ProfileList(QWidget* parent = nullptr);

    // Rebuilds the list from the store's array under key, which becomes ProfileKey; the new
    // items are unchecked and the edit mode stays as it was.
    void Fill(const std::string& key);
    // Brings the tool bar and the labels in line with the items and the edit mode; ends the
    // edit mode when there are no items.
    void SetEditMode();
    // btDelete's work: every checked profile leaves the store and the list.
    void DeleteChecked();
    // Removes the first profile of that name from ProfileKey's array (one write of the file).
    void DeleteProfile(const std::string& name);

    // The list shows its check boxes.
    bool InEditMode() const;
    const std::string& ProfileKey() const { return profileKey_; }
    const std::string& SelectedName() const { return selectedName_; }
    // Called after a click on a profile outside the edit mode; SelectedName holds its name.
    std::function<void()> OnProfileSelected;

    QPushButton* SaveButton() const { return btSave_; }

private:
    void btEditClick();
    void lvProfilesItemClick(QListWidgetItem* item);
    void lvProfilesChangeCheck();
    int CheckedCount() const;

    QFrame* toolBar1_;
    QWidget* layLeft_;
    QLabel* lbSavedProfiles_;
    QPushButton* btDelete_;
    QPushButton* btSave_;
    QPushButton* btEdit_;
    ui::ListBox* lvProfiles_;
    QLabel* lbNothingSaved_;
    std::string profileKey_;
    std::string selectedName_;
};
