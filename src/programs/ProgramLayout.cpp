/*
 * Builds the widgets of the time-lapse parameter pages at fixed, finger-sized dimensions. A scroll
 * area's inner column receives the rows, and each row is composed by pageparts with an optional
 * lead widget placed in front. Check boxes and blank spacers share one lead size, so captions line
 * up. Number boxes are configured in one call, and the refusal fill picks its red from the current
 * style.
 */
#include "programs/ProgramLayout.h"

#include "app/UIUtil.h"
#include "programs/PageParts.h"
#include "ui/NumberBox.h"
#include "ui/StyleSheets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace program_layout {

namespace {

constexpr int kBoxWidth = 140;
constexpr int kBoxHeight = 36;
constexpr int kCheckSize = 26;
// The lead is the indicator plus 8 px, here 26 + 8 = 34 px square, for both check boxes and
// spacers.
constexpr int kLeadSize = kCheckSize + 8;

} // namespace

ScrollColumn AddScrollBox(QVBoxLayout* page, const char* name)
{
    auto* box = new QScrollArea;
    box->setObjectName(name);
    // Resizable content follows the viewport's width, so rows stretch across the page while only
    // vertical scrolling is possible.
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QString(name) + "Content");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    box->setWidget(content);
    // Stretch 1 lets the scroll box take whatever height the page's other widgets leave.
    page->addWidget(box, 1);
    return {box, column};
}

QFrame* AddRow(QVBoxLayout* column, const char* name, QWidget* lead, const char* caption, QWidget* control)
{
    QFrame* row = pageparts::MakeRow(name, pageparts::MakeCaption(nullptr, caption), {control});
    // The static_cast takes MakeRow's layout to be a QHBoxLayout; index 0 puts the lead before the
    // caption.
    if (lead)
        static_cast<QHBoxLayout*>(row->layout())->insertWidget(0, lead);
    column->addWidget(row);
    return row;
}

QCheckBox* MakeCheckBox(const char* name)
{
    auto* check = new QCheckBox;
    check->setObjectName(name);
    // The indicator's size can only be set through a style sheet; %1 fills both width and height.
    check->setStyleSheet(QString("QCheckBox::indicator { width: %1px; height: %1px; }").arg(kCheckSize));
    check->setFixedSize(kLeadSize, kLeadSize);
    return check;
}

QWidget* MakeCheckSpace()
{
    auto* space = new QWidget;
    space->setFixedSize(kLeadSize, kLeadSize);
    return space;
}

void SetUpNumberBox(ui::NumberBox* box, const char* name, int digits, double min, double max, double value)
{
    box->setObjectName(name);
    // Zero digits selects an integer box; any other count gives a float box with that many
    // decimals.
    box->SetValueType(digits == 0 ? ui::NumberBox::ValueType::Integer : ui::NumberBox::ValueType::Float);
    box->SetDecimalDigits(digits);
    box->SetMin(min);
    box->SetMax(max);
    box->SetValue(value);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedSize(kBoxWidth, kBoxHeight);
    // Integer boxes keep whatever keyboard they have by default; only boxes with decimals get the
    // numeric keyboard.
    if (digits != 0)
        app::SetNumericKeyboard(box);
}

ui::NumberBox* MakeNumberBox(const char* name, int digits, double min, double max, double value)
{
    auto* box = new ui::NumberBox;
    SetUpNumberBox(box, name, digits, min, max, value);
    return box;
}

void PaintRefused(QFrame* rectangle)
{
    const char* red = ui::CurrentStyle() == ui::Style::Night ? "#6a1010" : "#D05E5E";
    // The selector names the frame's own object name, so the fill applies to that frame and not to
    // its child widgets.
    rectangle->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: none; }").arg(rectangle->objectName(), red));
}

} // namespace program_layout
