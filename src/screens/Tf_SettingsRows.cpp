#include "screens/Tf_SettingsRows.h"

#include "ui/EventBoundary.h"
#include "ui/Texts.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace screens {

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
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    title->setFont(font);
    ui::SetText(title, titleText);
    layout->addWidget(title, 1);
    // Keeps the title centred while there is no button on the right.
    layout->addSpacing(back->minimumWidth());
    return bar;
}

QToolButton* AddToolBarButton(QFrame* toolBar, const char* name, std::string_view text)
{
    auto* layout = static_cast<QHBoxLayout*>(toolBar->layout());
    // The spacer that balanced the back button gives way to the button.
    delete layout->takeAt(layout->count() - 1);
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setMinimumSize(72, 40);
    ui::SetText(button, text);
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
    if (control) {
        control->setParent(row);
        control->setMinimumHeight(36);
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
    rect->setStyleSheet("background-color: #D05E5E; border: none; border-radius: 3px;");
    rect->hide();
    grid->addWidget(rect, 0, 0);
    auto* inner = new QWidget(cell);
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(3, 3, 3, 3);
    entry->setParent(inner);
    innerLayout->addWidget(entry);
    grid->addWidget(inner, 0, 0);
    return cell;
}

QLineEdit* MakePasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    auto* reveal = edit->addAction(QString::fromUtf8("\u25C9"), QLineEdit::TrailingPosition);
    reveal->setObjectName(QString(name) + "Reveal");
    reveal->setCheckable(true);
    QObject::connect(reveal, &QAction::toggled, edit, [edit](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    return edit;
}

void ConcealPassword(QLineEdit* edit)
{
    if (auto* reveal = edit->findChild<QAction*>(edit->objectName() + "Reveal"))
        reveal->setChecked(false);
    edit->setEchoMode(QLineEdit::Password);
}

QAbstractButton* MakeSwitch(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setMinimumSize(44, 36);
    return box;
}

QWidget* MakeBusyIndicator(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 0); // no end: the bar runs
    bar->setTextVisible(false);
    bar->setFixedSize(44, 10);
    return bar;
}

} // namespace screens
