/*
 * Builds the pieces of settings-style pages: zero-margin columns, a scroll box whose content
 * column takes the rows, a toolbar with a back button and centred title, labelled rows with a
 * right-aligned control, and an entry cell with a refusal frame behind it. A page makes its column
 * and toolbar, then the scroll box, and adds rows to the column it hands back. Out-parameters
 * return the inner widgets the page keeps. AddToolBarButton works on a bar from MakeToolBar, whose
 * last layout item it replaces.
 */
#include "screens/Tf_SettingsRows.h"

#include "app/UIUtil.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace screens {

QVBoxLayout* MakeColumn(QWidget* owner)
{
    // Zero margins and a 1 pixel gap between children.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    return column;
}

QWidget* MakeGroup(QWidget* parent, const char* name, QVBoxLayout*& column)
{
    auto* group = new QWidget(parent);
    group->setObjectName(name);
    column = MakeColumn(group);
    return group;
}

QScrollArea* MakeScrollBox(QWidget* page, const char* name, QVBoxLayout*& rows)
{
    auto* box = new QScrollArea(page);
    box->setObjectName(name);
    // The content width follows the viewport, so rows never need horizontal scrolling.
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(box);
    rows = MakeColumn(content);
    box->setWidget(content);
    return box;
}

ui::Switch* MakeSwitch(QWidget* parent, const char* name)
{
    auto* button = new ui::Switch(parent);
    button->setObjectName(name);
    return button;
}

QFrame* MakeToolBar(QWidget* page, const char* name, QToolButton*& back, const char* backName,
                    std::string_view backText, QLabel*& title, const char* titleName, std::string_view titleText)
{
    auto* bar = new QFrame(page);
    bar->setObjectName(name);
    bar->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 4, 0);
    back = new QToolButton(bar);
    back->setObjectName(backName);
    back->setMinimumSize(72, 40);
    ui::SetText(back, backText);
    layout->addWidget(back);
    title = new QLabel(bar);
    title->setObjectName(titleName);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    // The title is three points larger than the default font, and bold.
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    title->setFont(font);
    ui::SetText(title, titleText);
    layout->addWidget(title, 1);
    app::AlignBackButton(back);
    // Keeps the title centred while there is no button on the right.
    layout->addSpacing(back->minimumWidth());
    return bar;
}

QToolButton* AddToolBarButton(QFrame* toolBar, const char* name, std::string_view text)
{
    // Assumes the layout MakeToolBar built; its last item must still be the balancing spacer, so
    // each bar takes one button.
    auto* layout = static_cast<QHBoxLayout*>(toolBar->layout());
    // The spacer that balanced the back button gives way to the button.
    delete layout->takeAt(layout->count() - 1);
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setMinimumSize(72, 40);
    ui::SetText(button, text);
    // A hidden button keeps its room, so that the title stays centred.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    layout->addWidget(button);
    return button;
}

QFrame* MakeRow(QWidget* parent, const char* name, const char* labelName, std::string_view labelText,
                QWidget* control)
{
    auto* row = new QFrame(parent);
    row->setObjectName(name);
    row->setMinimumHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 2, 10, 2);
    auto* label = new QLabel(row);
    label->setObjectName(labelName);
    label->setWordWrap(true);
    ui::SetText(label, labelText);
    layout->addWidget(label, 1);
    // With no control the row is a label alone. The label's stretch of 1 pushes the control to the
    // right edge.
    if (control) {
        control->setParent(row);
        control->setMinimumHeight(kControlHeight);
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return row;
}

QWidget* MakeRefusableCell(QWidget* parent, QFrame*& rect, const char* rectName, QWidget* entry)
{
    auto* cell = new QWidget(parent);
    auto* grid = new QGridLayout(cell);
    grid->setContentsMargins(0, 0, 0, 0);
    rect = new QFrame(cell);
    rect->setObjectName(rectName);
    rect->setProperty("refusal", true);
    // The frame starts hidden; the page shows it to refuse the entry's text.
    rect->hide();
    grid->addWidget(rect, 0, 0);
    auto* inner = new QWidget(cell);
    // Whatever fill a style gives widgets, the rectangle must show around the entry.
    inner->setObjectName("refusableEntry");
    inner->setStyleSheet("#refusableEntry { background: transparent; }");
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(3, 3, 3, 3);
    entry->setParent(inner);
    entry->setMinimumHeight(kControlHeight);
    innerLayout->addWidget(entry);
    // Frame and entry share grid cell 0,0, and the entry's 3 pixel margin leaves the frame's edge
    // showing around it.
    grid->addWidget(inner, 0, 0);
    return cell;
}

} // namespace screens
