#pragma once

#include "app/ComboBinder.h"
#include "app/MessageBus.h"
#include "app/UIUtil.h"
#include "astro/SkyHelpers.h"
#include "foundation/Nullable.h"
#include "programs/Tf_ParamsBase.h"

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class Tfr_ProfileList;

namespace ui {
class NumberBox;
class Switch;
}

// The Astrophotography page (mode 1): exposures with a pause between them while the tracker
// follows the sky at a preset or custom rate, optionally dithering between frames. It shows
// how long the series takes and when it ends, checks the record against the tracker's limits,
// and keeps its values as profiles under "p.aph" (the automatic one saved on close and loaded
// on open).
class Tf_ParamsAP : public Tf_ParamsBase {
    Q_OBJECT
public:
    explicit Tf_ParamsAP(QWidget* parent = nullptr);
    ~Tf_ParamsAP() override;

    // From the main menu: loads the automatic profile, clears the current profile name and
    // opens the page.
    void Open();

    TaskParams BuildTask(std::string* errorText) override;
    void ShowTaskParams(const TaskParams& record) override;
    void SetEditable(bool editable) override;
    QAbstractButton* GetActionButton() override;
    QScrollArea* GetScrollBox() override;
    int GetShootingMode() const override;
    std::string GetProfileKey() const override;

    void LoadProfile(const std::string& name);
    void SaveProfile(const std::string& name);
    // The rate entry's index for a rate in degrees per second: the preset it matches within
    // 0.1 %, else "Custom".
    int RateToIndex(double degreesPerSecond) const;
    // A preset's name, or "Custom" for the empty value; translated.
    static std::string RateItemText(const Nullable<TrackingRate>& value);

    const std::string& CurrentProfileName() const { return currentProfileName_; }

protected:
    void LanguageChanged() override;

private:
    void FormShow();
    void FormClose();
    void ParamChange(QObject* sender);
    void OnConnectionChanged();
    void ProfileListSaveClick();
    Nullable<TrackingRate> SelectedRate() const;
    int CustomIndex() const;
    std::string SessionLengthText(const TaskParams& record, bool pictures) const;

    QPushButton* btBack_;
    QPushButton* btAction_;
    QScrollArea* vsb_;
    ui::NumberBox* sbExposure_;
    ui::NumberBox* sbInterExpInterval_;
    QCheckBox* cbPictures_;
    ui::NumberBox* sbPictures_;
    QLabel* lbSessionLength_;
    QLabel* labSessionLength_;
    QComboBox* cbObject_;
    QFrame* tbRate_;
    QFrame* tbDps_;
    ui::NumberBox* edDps_;
    QFrame* tbDithering_;
    QCheckBox* cbDithering_;
    ui::NumberBox* sbDithering_;
    ui::Switch* swWifiOffOnStart_;
    Tfr_ProfileList* profileList_;

    // cbObject's entries; the empty value is "Custom".
    app::ComboBinder<Nullable<TrackingRate>> rates_;
    app::KeyboardScroller keyboardScroller_;
    std::string currentProfileName_;
    app::MessageBus::SubscriptionId connectionSubscription_ = 0;
};

// The page, created on first use and kept.
Tf_ParamsAP* GetParamsAPForm();
