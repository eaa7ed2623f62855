/*
 * Drives the program's pages as a user would. Controls are looked up by slash-separated object
 * names across the shown page, the main window and the top-level widgets, then hit-tested at their
 * centre before QTest delivers the mouse or key events. The readers use the same Find, so a
 * missing or ambiguous name raises HarnessError and fails the test. The constructor puts a blank
 * form under the navigator. The destructor unwinds the form stack and resets the window, style and
 * translator, so the next test starts alike.
 */
#include "support/pages/PageHarness.h"

#include "app/FormsMan.h"
#include "app/Toaster.h"
#include "foundation/KVStore.h"
#include "foundation/Translate.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/MainWindow.h"
#include "ui/NumberBox.h"
#include "ui/StyleSheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cstdlib>

namespace pages {

namespace {

QString Q(std::string_view text)
{
    // The explicit size means the view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Name(const QWidget* widget)
{
    // Unnamed widgets fall back to their class name, so error texts still say what was searched.
    return widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName().toStdString();
}

// The one control of that name under root (root itself included): the visible one when some
// are visible; null when there is none; raises when there are several.
QWidget* FindUnder(QWidget* root, const QString& name)
{
    // findChildren searches recursively, so a name anywhere below root counts.
    QList<QWidget*> found = root->findChildren<QWidget*>(name);
    if (root->objectName() == name)
        found.prepend(root);
    if (found.isEmpty())
        return nullptr;
    QList<QWidget*> visible;
    for (QWidget* widget : found)
        if (widget->isVisible())
            visible.append(widget);
    // Visible controls win. With one visible and one hidden "BtRun", the visible one is returned.
    // With two hidden and none visible, the call still raises.
    const QList<QWidget*>& candidates = visible.isEmpty() ? found : visible;
    if (candidates.size() > 1)
        throw HarnessError(std::to_string(candidates.size()) + " controls named " + name.toStdString() + " under " +
                           Name(root) + ": name the frame that holds the one meant (\"frame/" + name.toStdString() +
                           "\")");
    return candidates.front();
}

QListWidgetItem* RowOf(const QListWidget* list, std::string_view textOrName)
{
    const QString wanted = Q(textOrName);
    // A ListBox row is looked up by its name first. Then any list is searched by row text.
    if (const auto* box = qobject_cast<const ui::ListBox*>(list))
        if (QListWidgetItem* item = box->ItemByName(wanted))
            return item;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == wanted)
            return list->item(row);
    // Reached only when neither the name nor any row text matched.
    throw HarnessError("No row " + std::string(textOrName) + " in " + Name(list));
}

ui::Form* BaseMainForm()
{
    // Lives with the window, which adopts it.
    static ui::Form* form = [] {
        auto* page = new ui::Form();
        page->setObjectName("HarnessMain");
        return page;
    }();
    return form;
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is asked once more after the limit, so a change that came during the last
        // slice still counts as success.
        if (clock.elapsed() > limitMs)
            return condition();
        // WaitForMoreEvents blocks for up to 10 ms when nothing is queued, so the wait does not
        // spin the CPU.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // It can overrun ms by up to one 10 ms slice.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

TempProgramFolder::TempProgramFolder() : previousSettingsName_(KVStore::DefaultFileName)
{
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's own buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "tracker-page-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot make a temporary program folder");
    path_ = pattern;
    // An absolute name stands as it is: the settings live in this folder, not beside the
    // test executable.
    KVStore::DefaultFileName = SettingsPath();
}

TempProgramFolder::~TempProgramFolder()
{
    // The settings name is restored before the folder goes, so nothing later writes into a deleted
    // folder.
    KVStore::DefaultFileName = previousSettingsName_;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

PageHarness::PageHarness()
{
    // The navigator first, so that it sees the main form announced.
    app::GetFormsMan();
    ShowMain(*BaseMainForm());
}

PageHarness::~PageHarness()
{
    app::FormsMan& forms = app::GetFormsMan();
    try {
        // The loop ends only when Close takes the page off the stack.
        while (!forms.Stack().empty())
            forms.Stack().back()->Close();
    } catch (const std::exception&) {
        // A page that fails to close must not take the next test with it.
    }
    ui::MainWindow& window = ui::GetMainWindow();
    if (auto* toaster = window.findChild<app::TToaster*>())
        toaster->Withdraw();
    window.hide();
    // The window size is restored so that the next test lays pages out at the same size.
    window.resize(ui::MainWindow::kDefaultWidth, ui::MainWindow::kDefaultHeight);
    // The style is applied only when it differs.
    if (ui::CurrentStyle() != ui::Style::Day)
        ui::ApplyStyle(ui::Style::Day);
    SetTranslator(nullptr);
}

void PageHarness::ShowMain(ui::Form& page)
{
    ui::MainWindow& window = ui::GetMainWindow();
    window.SetMainForm(&page);
    page.Show();
    // Activation lets focus and key events reach the page; processEvents lets the show take effect
    // before the test acts.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

void PageHarness::Open(ui::Form& page)
{
    app::GetFormsMan().OpenForm(&page);
    QCoreApplication::processEvents();
}

ui::Form* PageHarness::Shown() const
{
    return ui::GetMainWindow().VisibleForm();
}

QWidget* PageHarness::Find(std::string_view path) const
{
    // "fr_StatusFooter/BtStatus" splits into two names. The first is sought in each root in turn,
    // and the first root holding it wins. Each later name is then sought under the control found
    // before it.
    const QStringList names = Q(path).split('/');
    QWidget* found = nullptr;
    std::vector<QWidget*> roots;
    if (ui::Form* page = Shown())
        roots.push_back(page);
    roots.push_back(&ui::GetMainWindow());
    for (QWidget* top : QApplication::topLevelWidgets())
        roots.push_back(top);
    for (QWidget* root : roots) {
        // An ambiguity raised here propagates at once, even when a later root would have had a
        // single match.
        found = FindUnder(root, names.front());
        if (found)
            break;
    }
    // The loop stops as soon as a step finds nothing, and the error below reports the whole path.
    for (qsizetype i = 1; found && i < names.size(); ++i)
        found = FindUnder(found, names[i]);
    if (!found)
        throw HarnessError("No control " + std::string(path) + " on " + (Shown() ? Name(Shown()) : "the program"));
    return found;
}

bool PageHarness::Exists(std::string_view path) const
{
    // Only HarnessError means absent; any other exception still reaches the test.
    try {
        Find(path);
        return true;
    } catch (const HarnessError&) {
        return false;
    }
}

QWidget* PageHarness::Usable(std::string_view path) const
{
    QWidget* widget = Find(path);
    if (!widget->isVisible())
        throw HarnessError(std::string(path) + " is hidden: a user cannot reach it");
    if (!widget->isEnabled())
        throw HarnessError(std::string(path) + " is disabled: a user cannot use it");
    return widget;
}

namespace {

// What lies under the control's centre, where a finger would land, and that point in it.
// The control must be visible and what lies there enabled.
std::pair<QWidget*, QPoint> HitTarget(QWidget* widget, std::string_view path)
{
    // Only the control must be visible. The enabled check applies to whatever lies at its centre,
    // so a control under an overlay hits the overlay.
    if (!widget->isVisible())
        throw HarnessError(std::string(path) + " is hidden: a user cannot reach it");
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, widget->rect().center());
    // childAt gives the deepest child at that point, or null when the point lies on the window
    // itself.
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    if (!target->isEnabled())
        throw HarnessError(std::string(path) + " is disabled: a user cannot use it");
    return {target, target->mapFrom(window, inWindow)};
}

} // namespace

void PageHarness::Click(std::string_view path)
{
    const auto [target, at] = HitTarget(Find(path), path);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

void PageHarness::DoubleClick(std::string_view path)
{
    // Through the window, as the platform delivers it: Qt itself tells the second press for a
    // double-click and sends it to whatever lies under the pointer by then.
    const auto [target, at] = HitTarget(Find(path), path);
    QWidget* window = target->window();
    // The press goes to the QWindow in window coordinates, so Qt routes the second press itself.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, at));
}

void PageHarness::Press(std::string_view path)
{
    const auto [target, at] = HitTarget(Find(path), path);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
}

void PageHarness::Release(std::string_view path)
{
    const auto [target, at] = HitTarget(Find(path), path);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

void PageHarness::Focus(std::string_view path)
{
    Usable(path)->setFocus(Qt::MouseFocusReason);
}

void PageHarness::ClearFocus()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

void PageHarness::Type(std::string_view path, std::string_view text)
{
    auto* edit = qobject_cast<QLineEdit*>(Usable(path));
    if (!edit)
        throw HarnessError(std::string(path) + " takes no typing");
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting all first makes the typed keys replace the old text. An empty text turns into one
    // Backspace, which erases the selection.
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, Q(text));
}

void PageHarness::SetNumber(std::string_view path, std::string_view text, Commit commit)
{
    // The result is unused: the call only raises when the control is no number box.
    Find<ui::NumberBox>(path);
    Type(path, text);
    if (commit == Commit::Return)
        QTest::keyClick(Find(path), Qt::Key_Return);
    else
        ClearFocus();
}

void PageHarness::SetNumber(std::string_view path, double value, Commit commit)
{
    // Nine significant digits: 0.1 becomes "0.1", 1234567.891 becomes "1234567.89" and 1e10
    // becomes "1e+10".
    SetNumber(path, QString::number(value, 'g', 9).toStdString(), commit);
}

void PageHarness::Pick(std::string_view path, std::string_view itemText)
{
    auto* combo = qobject_cast<QComboBox*>(Usable(path));
    if (!combo)
        throw HarnessError(std::string(path) + " is no combo box");
    const int index = combo->findText(Q(itemText), Qt::MatchExactly);
    if (index < 0)
        throw HarnessError("No item " + std::string(itemText) + " in " + std::string(path) + " (" +
                           combo->itemText(0).toStdString() + ", ...)");
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit the signals a user's choice does, so they are emitted here by
    // hand.
    emit combo->activated(index);
    emit combo->textActivated(combo->itemText(index));
}

void PageHarness::PickItem(std::string_view path, std::string_view itemTextOrName)
{
    auto* list = qobject_cast<QListWidget*>(Usable(path));
    if (!list)
        throw HarnessError(std::string(path) + " is no list");
    QListWidgetItem* item = RowOf(list, itemTextOrName);
    // Scrolling first puts the row's rectangle inside the viewport, so the click lands on it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

void PageHarness::Toggle(std::string_view path)
{
    if (!qobject_cast<QAbstractButton*>(Find(path)))
        throw HarnessError(std::string(path) + " cannot be toggled");
    Click(path);
}

void PageHarness::SetChecked(std::string_view path, bool checked)
{
    if (Checked(path) == checked)
        return;
    Toggle(path);
    // A tap that left the state unchanged, such as one landing on an overlay, raises here.
    if (Checked(path) != checked)
        throw HarnessError("Tapping " + std::string(path) + " did not change it");
}

QWidget* PageHarness::KeyTarget() const
{
    QWidget* target = Shown();
    if (!target)
        throw HarnessError("No page is shown to take the key");
    // The focused control takes the key only when it lies inside the shown page; otherwise the
    // page does.
    if (QWidget* focused = QApplication::focusWidget(); focused && target->isAncestorOf(focused))
        target = focused;
    return target;
}

void PageHarness::PressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), modifiers);
}

void PageHarness::TypeKeys(std::string_view text)
{
    QTest::keyClicks(KeyTarget(), Q(text));
}

void PageHarness::PressBack()
{
    PressKey(Qt::Key_Back);
}

std::string PageHarness::Text(std::string_view path) const
{
    QWidget* widget = Find(path);
    // The casts run in order, so a widget that is both a label and a button would report its label
    // text.
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText().toStdString();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title().toStdString();
    throw HarnessError(std::string(path) + " shows no text");
}

bool PageHarness::Visible(std::string_view path) const
{
    return Find(path)->isVisible();
}

bool PageHarness::Enabled(std::string_view path) const
{
    return Find(path)->isEnabled();
}

bool PageHarness::Checked(std::string_view path) const
{
    // Find<QAbstractButton> raises when the control is no button.
    return Find<QAbstractButton>(path)->isChecked();
}

double PageHarness::Value(std::string_view path) const
{
    return Find<ui::NumberBox>(path)->Value();
}

std::vector<std::string> PageHarness::Items(std::string_view path) const
{
    QWidget* widget = Find(path);
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->item(i)->text().toStdString());
    } else {
        throw HarnessError(std::string(path) + " has no items");
    }
    return items;
}

int PageHarness::CurrentIndex(std::string_view path) const
{
    QWidget* widget = Find(path);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(widget))
        return list->currentRow();
    throw HarnessError(std::string(path) + " has no items");
}

std::string PageHarness::Detail(std::string_view listPath, std::string_view itemTextOrName) const
{
    auto* list = Find<ui::ListBox>(listPath);
    return ui::ListBox::Detail(RowOf(list, itemTextOrName)).toStdString();
}

bool PageHarness::ItemChecked(std::string_view listPath, std::string_view itemTextOrName) const
{
    auto* list = Find<ui::ListBox>(listPath);
    return list->IsChecked(RowOf(list, itemTextOrName));
}

std::string PageHarness::Toast() const
{
    // The first visible "ToastRect" holding a "LabMsg" label wins, and an empty string means no
    // toast.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == "ToastRect" && widget->isVisible())
            if (auto* label = widget->findChild<QLabel*>("LabMsg"))
                return label->text().toStdString();
    }
    return {};
}

bool PageHarness::WaitForToast(std::string_view text, int limitMs) const
{
    // The text must match exactly; a toast that differs keeps the wait going until the limit.
    return WaitUntil([&] { return Toast() == text; }, limitMs);
}

} // namespace pages
