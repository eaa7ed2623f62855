#pragma once

#include "app/ComboBinder.h"
#include "programs/SolverRows.h"
#include "programs/Tf_ParamsBase.h"
#include "programs/TimeLapseTask.h"

#include <initializer_list>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Tfr_ProfileList;

namespace profiles {
class ProfileFields;
}

namespace ui {
class NumberBox;
class Switch;
}

// What the two time-lapse pages (Astro Time-lapse; Regular- and Long-Exposure) share: the
// header, the error bar, the scroll box of rows and the status footer under it, the frame-rate combo, the linked rows and
// their change handlers, the WiFi switch, the profile list with the automatic profile saved
// whenever the page closes or is covered, and the current profile name that the name dialog
// proposes.
class Tf_ParamsTimeLapse : public Tf_ParamsBase {
    Q_OBJECT
public:
    explicit Tf_ParamsTimeLapse(const char* title, QWidget* parent = nullptr);
    ~Tf_ParamsTimeLapse() override;

    // Fills the controls from the profile of that name (the defaults when there is none), then
    // rebuilds the record.
    void LoadProfile(const std::string& name);
    // Writes the controls into the profile of that name with one write of the settings file.
    void SaveProfile(const std::string& name);
    // Ticks the rows named in a stored "selects" text as far as they fit together.
    virtual void ApplySelects(const std::string& selects) = 0;

    // The names of the ticked rows in row order, joined by ";"; "" when none is ticked.
    std::string SelectsText() const;
    // Selects the frame rate's item; a rate that is not offered selects the default, 30.
    void SelectFps(int fps);
    const std::string& CurrentProfileName() const { return currentProfileName_; }

    QAbstractButton* GetActionButton() override;
    QScrollArea* GetScrollBox() override;

protected:
    // The page's own fields of a profile, between the frame rate and the ticked rows' names.
    virtual void ReadProfileFields(profiles::ProfileFields& fields) = 0;
    virtual void WriteProfileFields(profiles::ProfileFields& fields) = 0;

    // The column that takes the page's rows, top to bottom.
    QVBoxLayout* Column() const { return column_; }
    // Appends the rows both pages have, in their order: total time, video length, frame rate and
    // photos; the first three linked rows. A page that counts whole videos and photos shows
    // their derived values rounded.
    void AddTimeRows(bool wholeVideoAndPhotos);
    // Appends the WiFi row, a spacer of that height (none for 0) and the profile list, which
    // fills the rest.
    void AddWifiRowAndProfiles(const char* wifiRowName, int spacerHeight);
    // Wires the header, the save button, the linked rows (a change of a row's number box ticks
    // the row) and the page's other controls, whose changes rebuild the record.
    void ConnectHandlers(std::initializer_list<QWidget*> otherControls);
    // Loads the automatic profile, forgets the current name, brings the page in line with the
    // tracker and shows it.
    void OpenPage();

    // The frame rate in use: the selected one, or 30 when none is selected.
    int SelectedFps() const;
    // The check of the tracker the core is connected to; empty when there is none.
    static FitsTracker ConnectedTrackerFits();

    QLabel* headerLabel_;
    QPushButton* btAction_;
    QScrollArea* vsb_;
    QCheckBox* cbShootTime_ = nullptr;
    ui::NumberBox* sbShootTimeHr_ = nullptr;
    QCheckBox* cbVideoTime_ = nullptr;
    ui::NumberBox* sbVideoTime_ = nullptr;
    QComboBox* cbFps_ = nullptr;
    QCheckBox* cbPictures_ = nullptr;
    ui::NumberBox* sbPictures_ = nullptr;
    ui::Switch* swWifiOffOnStart_ = nullptr;
    Tfr_ProfileList* profileList_ = nullptr;
    SolverRows rows_;

private:
    void cbsbChange(QObject* sender);
    void sbChange(QObject* sender);
    void FormShow();
    void FormClose();
    void ProfileList_btSaveClick();

    QPushButton* btBack_;
    QVBoxLayout* column_;
    std::unique_ptr<app::ComboBinder<int>> fpsBinder_;
    std::string currentProfileName_;
};
