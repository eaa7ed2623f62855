#pragma once

#include "CMount.h"

// The alt-azimuth mount: tracking moves both axes together and is run by a CTask_AZTracking;
// its pointing model is an alt-azimuth one.
class CAzMount : public virtual CMount {
public:
    CAzMount();

    MountResult StartTracking() override;
    MountResult StopTracking() override;
    // Only when the other axis is stopped, tracking or unknown: starting tracking would stop a
    // goto or slew that holds it.
    bool ShouldStartTracking(AXISID axis) override;
    // The mode of the tracking task on the first axis; empty when none runs.
    Nullable<int32_t> GetTrackingState() override;
    void GotoEnded() override;

    // Whether the tracking task on the first axis follows an outside source: false while
    // tracking runs (no source is ever installed), empty otherwise.
    Nullable<bool> IsAssistedTracking();
};
