#pragma once

#include "app/ComboBinder.h"
#include "astro/SkyHelpers.h"
#include "programs/Tf_ParamsTimeLapse.h"

#include <memory>
#include <string>

// The Astro Time-lapse program's page: the tracker follows the sky at the chosen rate and the
// camera takes one photo per cycle. The user sets the exposure, the rate and the video's frame
// rate, and ticks one of three linked rows (total time, video length, photos); the other two
// follow from it. With no row ticked the program runs until it is stopped.
class Tf_ParamsATL : public Tf_ParamsTimeLapse {
    Q_OBJECT
public:
    explicit Tf_ParamsATL(QWidget* parent = nullptr);
    ~Tf_ParamsATL() override;

    // Loads the automatic profile and shows the page.
    void Open();

    // Feeds a fresh solver and updates the three rows; always true.
    bool Recompute();
    void ApplySelects(const std::string& selects) override;
    // The index of the tracking-rate entry of that rate (degrees per second), or -1.
    int RateToIndex(double rate) const;

    // Refuses only a record the connected tracker cannot hold; the action stays enabled.
    TaskParams BuildTask(std::string* errorText) override;
    void ShowTaskParams(const TaskParams& record) override;
    void SetEditable(bool editable) override;
    int GetShootingMode() const override;
    std::string GetProfileKey() const override;

protected:
    void ReadProfileFields(profiles::ProfileFields& fields) override;
    void WriteProfileFields(profiles::ProfileFields& fields) override;

private:
    // The tracking rate in use (rad/s): the selected one, or sidereal when a running program's
    // record selected none.
    double SelectedRate() const;

    ui::NumberBox* sbExposure_;
    QComboBox* cbObject_;
    std::unique_ptr<app::ComboBinder<TrackingRate>> rateBinder_;
};

// The page, created on first use and kept until the process ends.
Tf_ParamsATL* GetParamsATLForm();
