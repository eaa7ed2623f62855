/*
 * Keeps a number in value_ and mirrors it in the line edit's text. SetValue, a Commit of typed
 * text, and the range and type setters all pass through Store, which normalizes, rewrites the text
 * and emits changed only when the stored number moves. The validator limits keystrokes to the
 * current range's sign and type, and Commit parses the text afterwards. Focus and mouse handlers
 * decide when the whole text gets selected.
 */
#include "ui/NumberBox.h"

#include "ui/EventBoundary.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    UpdateValidator();
    ShowValue();
    connect(this, &QLineEdit::textEdited, this, [this] { emit changedTracking(); });
}

double NumberBox::Normalized(double value) const
{
    // NaN is neither below nor above any bound, so clamp would pass it through; it is replaced by
    // min_ first.
    if (std::isnan(value))
        value = min_;
    if (type_ == ValueType::Integer)
        value = std::round(value);
    // Clamping in double before narrowing keeps a large value from overflowing float; the result
    // is then held within the float images of min_ and max_.
    const auto single = static_cast<float>(std::clamp(value, min_, max_));
    return std::clamp(static_cast<double>(single), static_cast<double>(static_cast<float>(min_)),
                      static_cast<double>(static_cast<float>(max_)));
}

void NumberBox::SetValue(double value)
{
    Store(value);
}

void NumberBox::Store(double value)
{
    const double normalized = Normalized(value);
    // Comparing the normalized value means that SetValue(3.2) on an Integer box already holding 3
    // stores 3 again and emits nothing.
    const bool differs = normalized != value_;
    value_ = normalized;
    ShowValue();
    if (differs)
        emit changed();
}

void NumberBox::SetMin(double min)
{
    min_ = min;
    // Raising min_ above max_ drags max_ along, e.g. SetMin(150) with max 100 gives 150..150, and
    // Store then moves the held value into the new range.
    max_ = std::max(max_, min_);
    UpdateValidator();
    Store(value_);
}

void NumberBox::SetMax(double max)
{
    max_ = max;
    // The validator stays as it is, since only min_ decides whether a sign may be typed.
    min_ = std::min(min_, max_);
    Store(value_);
}

void NumberBox::SetDecimalDigits(int digits)
{
    decimalDigits_ = std::max(0, digits);
    UpdateValidator();
    ShowValue();
}

void NumberBox::SetValueType(ValueType type)
{
    type_ = type;
    UpdateValidator();
    Store(value_);
}

void NumberBox::Commit()
{
    QString typed = text().trimmed();
    typed.replace(',', '.');
    bool ok = false;
    const double parsed = typed.toDouble(&ok);
    // Text that does not parse, such as an empty box or a lone "-", is replaced by the value's
    // text.
    if (ok)
        Store(parsed);
    else
        ShowValue();
}

void NumberBox::ShowValue()
{
    const int digits = type_ == ValueType::Integer ? 0 : decimalDigits_;
    const QString shown = QString::number(value_, 'f', digits);
    // Skipping an unchanged text keeps setText from resetting the cursor and the selection.
    if (shown != text())
        setText(shown);
}

void NumberBox::UpdateValidator()
{
    // Digits, a sign where the range allows one, and a point where the type allows one.
    const QString sign = min_ < 0 ? "-?" : "";
    const QString fraction = type_ == ValueType::Integer ? "" : "([.,][0-9]*)?";
    // Each validator is parented to the box, so the old one is deleted before a new one takes its
    // place.
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(sign + "[0-9]*" + fraction), this));
}

void NumberBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Commit runs before the focus goes; focusOutEvent then commits the same text again, which
        // stores an equal value and emits nothing.
        Commit();
        if (killFocusByReturn_)
            clearFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from a menu or from another window is no entry: the text stays as it was.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        // For a click the selection waits until the button comes up, so the press can place the
        // cursor first.
        selectOnRelease_ = true;
        break;
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        break;
    default:
        selectAll();
    }
    emit entered();
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    selectOnRelease_ = false;
    QLineEdit::focusOutEvent(event);
    Commit();
}

void NumberBox::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // exchange clears the flag, so only the first release after a mouse focus-in selects, and only
    // when no drag made a selection.
    if (std::exchange(selectOnRelease_, false) && !hasSelectedText())
        selectAll();
}

} // namespace ui
