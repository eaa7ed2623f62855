#pragma once

#include "app/MessageBus.h"
#include "astro/SkyHelpers.h"
#include "foundation/Nullable.h"
#include "programs/Tf_ParamsBase.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class Tfr_ProfileList;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void ParamChange();
    // Runs fill with the change handlers muted.
    void FillControls(const std::function<void()>& fill);
    void OnConnectionChanged();
    void ProfileListSaveClick();
    Nullable<TrackingRate> SelectedRate() const;
    int CustomIndex() const;
    std::string SessionLengthText(const TaskParams& record, bool pictures) const;

    QPushButton* btBack_;
    QPushButton* btAction_;
    QScrollArea* vsb_;
    QDoubleSpinBox* sbExposure_;
    QDoubleSpinBox* sbInterExpInterval_;
    QCheckBox* cbPictures_;
    QDoubleSpinBox* sbPictures_;
    QLabel* lbSessionLength_;
    QLabel* labSessionLength_;
    QComboBox* cbObject_;
    QFrame* tbDps_;
    QDoubleSpinBox* edDps_;
    QFrame* tbDithering_;
    QCheckBox* cbDithering_;
    QDoubleSpinBox* sbDithering_;
    QCheckBox* swWifiOffOnStart_;
    Tfr_ProfileList* profileList_;

    // The values of cbObject's entries, in its order; the empty one is "Custom".
    std::vector<Nullable<TrackingRate>> rates_;
    std::string currentProfileName_;
    // Set while code fills the controls: their change handlers do nothing then.
    bool filling_ = false;
    app::MessageBus::SubscriptionId connectionSubscription_ = 0;
};

// The page, created on first use and kept.
Tf_ParamsAP* GetParamsAPForm();
