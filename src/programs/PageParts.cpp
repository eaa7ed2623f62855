/*
 * Builds the shared widgets of the program pages. Each function creates a widget without a parent,
 * gives it an object name and returns it. The caller's layout takes it over. Each layout made here
 * is created on its frame, so adding a widget to it reparents that widget to the frame.
 */
#include "programs/PageParts.h"

#include "app/UIUtil.h"
#include "ui/NumberBox.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pageparts {

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kRowHeight = 48;
constexpr int kBoxWidth = 140;

} // namespace

QFrame* MakeHeader(QPushButton* left, std::string_view leftText, std::string_view title, QPushButton* right,
                   std::string_view rightText)
{
    auto* header = new QFrame;
    header->setObjectName("Header");
    header->setFixedHeight(kHeaderHeight);
    QLabel* headerLabel = MakeCaption("HeaderLabel", title);
    // Overrides the wrapping that MakeCaption turns on, so the title stays on one line.
    headerLabel->setWordWrap(false);
    headerLabel->setAlignment(Qt::AlignCenter);
    left->setMinimumSize(80, 40);
    ui::SetText(left, leftText);
    right->setMinimumSize(90, 40);
    ui::SetText(right, rightText);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(left);
    // Stretch 1 gives the title all the width the buttons leave, keeping it centred between them.
    layout->addWidget(headerLabel, 1);
    layout->addWidget(right);
    return header;
}

QLabel* MakeCaption(const char* name, std::string_view text)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    ui::SetText(label, text);
    return label;
}

QFrame* MakeRow(const char* name, QLabel* caption, std::initializer_list<QWidget*> controls)
{
    auto* row = new QFrame;
    row->setObjectName(name);
    row->setMinimumHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 4, 10, 4);
    // Stretch 1 on the caption pushes the controls to the right edge, each at its own size.
    layout->addWidget(caption, 1);
    for (QWidget* control : controls)
        layout->addWidget(control);
    return row;
}

ui::NumberBox* MakeNumberBox(const char* name, int decimals, double min, double max)
{
    auto* box = new ui::NumberBox;
    box->setObjectName(name);
    // Zero decimals selects an integer box; any other count selects Float with that count.
    box->SetValueType(decimals == 0 ? ui::NumberBox::ValueType::Integer : ui::NumberBox::ValueType::Float);
    box->SetDecimalDigits(decimals);
    box->SetMin(min);
    box->SetMax(max);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(kBoxWidth);
    box->setMinimumHeight(36);
    app::SetNumericKeyboard(box);
    return box;
}

} // namespace pageparts
