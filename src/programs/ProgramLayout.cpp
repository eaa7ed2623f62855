#include "programs/ProgramLayout.h"

#include "ui/Texts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace program_layout {

namespace {

constexpr int kRowHeight = 48;
constexpr int kBoxWidth = 140;
constexpr int kBoxHeight = 36;
constexpr int kCheckSize = 26;
constexpr int kErrMargin = 3;

} // namespace

Header AddHeader(QVBoxLayout* page, const char* title)
{
    Header h{new QFrame, new QPushButton, new QLabel, new QPushButton};
    h.bar->setObjectName("Header");
    h.bar->setMinimumHeight(kRowHeight);
    h.back->setObjectName("btBack");
    h.title->setObjectName("HeaderLabel");
    h.action->setObjectName("btAction");
    ui::SetText(h.back, "Back");
    ui::SetText(h.title, title);
    ui::SetText(h.action, "Run");
    h.title->setAlignment(Qt::AlignCenter);
    h.title->setWordWrap(true);
    QFont font = h.title->font();
    font.setBold(true);
    h.title->setFont(font);
    for (QPushButton* button : {h.back, h.action})
        button->setMinimumSize(73, 40);
    auto* layout = new QHBoxLayout(h.bar);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(h.back);
    layout->addWidget(h.title, 1);
    layout->addWidget(h.action);
    page->addWidget(h.bar);
    return h;
}

ScrollColumn AddScrollBox(QVBoxLayout* page, const char* name)
{
    auto* box = new QScrollArea;
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    box->setWidget(content);
    page->addWidget(box, 1);
    return {box, column};
}

QFrame* AddRow(QVBoxLayout* column, const char* name, QWidget* lead, const char* label, QWidget* control)
{
    auto* row = new QFrame;
    row->setObjectName(name);
    row->setMinimumHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 2, 10, 2);
    if (lead)
        layout->addWidget(lead);
    auto* text = new QLabel;
    text->setWordWrap(true);
    ui::SetText(text, label);
    layout->addWidget(text, 1);
    if (control)
        layout->addWidget(control);
    column->addWidget(row);
    return row;
}

QCheckBox* MakeCheckBox(const char* name)
{
    auto* check = new QCheckBox;
    check->setObjectName(name);
    check->setStyleSheet(QString("QCheckBox::indicator { width: %1px; height: %1px; }").arg(kCheckSize));
    check->setFixedSize(kCheckSize + 8, kCheckSize + 8);
    return check;
}

QWidget* MakeCheckSpace()
{
    auto* space = new QWidget;
    space->setFixedSize(kCheckSize + 8, kCheckSize + 8);
    return space;
}

QDoubleSpinBox* MakeNumberBox(const char* name, int digits, double min, double max, double value)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setDecimals(digits);
    box->setRange(min, max);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setKeyboardTracking(false);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedSize(kBoxWidth, kBoxHeight);
    SetBoxValue(box, value);
    return box;
}

double BoxValue(const QDoubleSpinBox* box)
{
    return static_cast<float>(box->value());
}

void SetBoxValue(QDoubleSpinBox* box, double value)
{
    box->setValue(static_cast<float>(value));
}

ErrNumBox MakeErrNumBox(const char* frameName, const char* rectName, QDoubleSpinBox* numbox)
{
    ErrNumBox e{new QFrame, nullptr, numbox};
    e.frame->setObjectName(frameName);
    e.frame->setFixedSize(kBoxWidth + 2 * kErrMargin, kBoxHeight + 2 * kErrMargin);
    e.rectErr = new QFrame(e.frame);
    e.rectErr->setObjectName(rectName);
    e.rectErr->setStyleSheet(QString("QFrame#%1 { background-color: #D05E5E; border: none; }").arg(rectName));
    e.rectErr->setGeometry(0, 0, e.frame->width(), e.frame->height());
    e.rectErr->hide();
    numbox->setParent(e.frame);
    numbox->move(kErrMargin, kErrMargin);
    return e;
}

} // namespace program_layout
