#pragma once

#include <QLineEdit>

namespace ui {

// A box holding one number, as the pages' number boxes are.
//
// - The value is a single-precision number: whatever is written into the box, by code or by
//   the user, is rounded to single precision (to a whole number for ValueType Integer) and
//   limited to Min..Max; Value gives that number back as a double.
// - The text shows the value with DecimalDigits places (none for Integer).
// - The user's typing is taken on Return or when the box loses focus; text that is no number
//   brings the value's text back. changedTracking fires at every edit while typing, changed
//   whenever the value changes, by the user or by code (not when it stays the same).
// - With KillFocusByReturn (on by default) Return also ends the editing: the box gives up
//   its focus.
// - Entering the box selects its whole text, so that typing replaces the value. A click into
//   the box selects it when the button comes up (the press itself places the cursor), unless
//   the user dragged out a selection of their own; the focus coming back from a menu or
//   another window selects nothing.
// - entered fires when the box gets the focus.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    enum class ValueType { Integer, Float };

    explicit NumberBox(QWidget* parent = nullptr);

    double Value() const { return value_; }
    void SetValue(double value);

    double Min() const { return min_; }
    void SetMin(double min);
    double Max() const { return max_; }
    void SetMax(double max);
    int DecimalDigits() const { return decimalDigits_; }
    void SetDecimalDigits(int digits);
    ValueType Type() const { return type_; }
    void SetValueType(ValueType type);
    bool KillFocusByReturn() const { return killFocusByReturn_; }
    void SetKillFocusByReturn(bool kill) { killFocusByReturn_ = kill; }

    // Takes the typed text as the value now, as Return would (without leaving the box).
    void Commit();

    // The value as the box would hold it: rounded and limited.
    double Normalized(double value) const;

signals:
    void changed();
    void changedTracking();
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Store(double value);
    void ShowValue();
    void UpdateValidator();

    double value_ = 0;
    double min_ = 0;
    double max_ = 100;
    int decimalDigits_ = 2;
    ValueType type_ = ValueType::Float;
    bool killFocusByReturn_ = true;
    bool selectOnRelease_ = false;
};

} // namespace ui
