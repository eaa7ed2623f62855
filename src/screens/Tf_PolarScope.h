#pragma once

#include "ui/Form.h"

class QToolButton;
class QWidget;
class Tfr_PolarScope;
class Tfr_StatusFooter;

// The polar-clock page: the clock frame, a button to the location page and the tracker's light
// switch. The clock runs while the page is shown and stops while it is covered or closed.
class Tf_PolarScope : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_PolarScope(QWidget* parent = nullptr);
    ~Tf_PolarScope() override;

    // Handlers.
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void btBackClick();
    void btLightClick(const QObject* sender);
    void btnLocationClick();

    // Sends the light state last asked for; also the connect popup's continuation (result 0
    // after a connect, 2 after a cancel).
    void SendLight(int result);

    Tfr_PolarScope* Frame() const { return fr_PolarScope_; }

private:
    // Enabled while no tracker is connected or the connected one has a light.
    void EnableLightRow();

    Tfr_PolarScope* fr_PolarScope_;
    Tfr_StatusFooter* fr_StatusFooter_;
    QWidget* LayLightInner_;
    QToolButton* btLightOn_;
    QToolButton* btLightOff_;
    bool lightOn = false;
};

// The polar-clock page, created on first use and kept until the process ends.
Tf_PolarScope* GetPolarScopeForm();
