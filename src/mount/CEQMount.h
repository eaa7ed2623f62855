#pragma once

#include "CMount.h"

// The equatorial mount: tracking turns only the first (polar) axis and is started by a
// CTask_StartEQTracking; its pointing model is an equatorial one that reads sideMode.
class CEQMount : public virtual CMount {
public:
    CEQMount();

    MountResult StartTracking() override;
    MountResult StopTracking() override;
    bool ShouldStartTracking(AXISID axis) override;
    Nullable<int32_t> GetTrackingState() override;
    void GotoEnded() override;

    // Side of the pier the pointing model picks: 0 automatic, 1 never flipped, 2 always.
    int32_t sideMode = 0;
};
