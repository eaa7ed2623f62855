#pragma once

#include "app/UIUtil.h"
#include "programs/Tf_ParamsTimeLapse.h"

#include <string>

class QFrame;

namespace app {
class Tfr_ErrNumBox;
}

// The page of the two time-lapse programs that take one photo every frame period and turn the
// camera by the same angle each period: Regular-Exposure (a fixed 0.5 s exposure) and
// Long-Exposure (the exposure typed in). One page serves both; regular chooses the program
// before Open. Six linked rows (total time, video length, photos, frame period, swing range,
// speed): the user ticks the values to fix and the others follow from them. The record is
// checked before it can run, and never runs while the ticked values do not determine it.
class Tf_ParamsRegLong : public Tf_ParamsTimeLapse {
    Q_OBJECT
public:
    explicit Tf_ParamsRegLong(QWidget* parent = nullptr);
    ~Tf_ParamsRegLong() override;

    // The program: Regular-Exposure when set, else Long-Exposure. Set before Open.
    bool regular = true;

    // Prepares the page for the program regular chooses, loads its automatic profile and
    // shows the page.
    void Open();

    // Feeds a fresh solver and updates the rows; whether the ticked values determine the task
    // (the cycle, its angle and the speed are known).
    bool Recompute();
    void ApplySelects(const std::string& selects) override;

    TaskParams BuildTask(std::string* errorText) override;
    void ShowTaskParams(const TaskParams& record) override;
    void SetEditable(bool editable) override;
    int GetShootingMode() const override;
    std::string GetProfileKey() const override;

protected:
    void ReadProfileFields(profiles::ProfileFields& fields) override;
    void WriteProfileFields(profiles::ProfileFields& fields) override;

private:
    app::Tfr_ErrNumBox* layExposure_;
    ui::NumberBox* sbExposure_;
    QLabel* lbFixedExposure_;
    QCheckBox* cbInterval_;
    ui::NumberBox* sbInterval_;
    QFrame* tbSwingRange_;
    QCheckBox* cbSwingRange_;
    ui::NumberBox* sbSwingRange_;
    QFrame* tbSwings_;
    ui::NumberBox* sbSwings_;
    QCheckBox* cbSpeed_;
    app::Tfr_ErrNumBox* sbSpeedDph_;
    ui::Switch* swClockwise_;
    app::KeyboardScroller keyboardScroller_;
    app::MessageBus::SubscriptionId styleSubscription_;
};

// The page, created on first use and kept until the process ends.
Tf_ParamsRegLong* GetParamsRegLongForm();
