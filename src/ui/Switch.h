#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

// An on/off switch drawn as a track with a knob. A tap toggles it; toggled fires for a change
// made by code as well as by the user. The style sheets give its colours
// (ui--Switch { qproperty-trackOnColor: ...; }).
class Switch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor trackOnColor MEMBER trackOnColor_ DESIGNABLE true)
    Q_PROPERTY(QColor trackOffColor MEMBER trackOffColor_ DESIGNABLE true)
    Q_PROPERTY(QColor knobColor MEMBER knobColor_ DESIGNABLE true)
public:
    explicit Switch(QWidget* parent = nullptr);

    bool IsChecked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor trackOnColor_{0x34, 0x78, 0xf6};
    QColor trackOffColor_{0xc8, 0xc8, 0xc8};
    QColor knobColor_{Qt::white};
};

} // namespace ui
