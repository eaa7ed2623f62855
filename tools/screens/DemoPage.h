#pragma once

#include "app/ComboBinder.h"
#include "ui/Form.h"

#include <memory>

class QComboBox;

// A page holding one of each widget of the window layer, laid out as the pages lay out their
// rows, so that the styles can be looked at before the real pages exist.
class DemoPage : public ui::Form {
    Q_OBJECT
public:
    DemoPage();

private:
    QComboBox* cbObject_;
    std::unique_ptr<app::ComboBinder<Nullable<TrackingRate>>> rates_;
};
