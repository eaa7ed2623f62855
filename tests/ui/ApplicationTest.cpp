/*
 * Checks that exceptions thrown from event handlers, clicks and timers become error dialogs on a
 * TestDialogService while the event loop keeps running. Also checks that a language change
 * translates every page's texts and the main window title again, and that Qt's own texts pass
 * through the installed translator.
 */
#include "ui/Application.h"

#include "foundation/Exception.h"
#include "foundation/Translate.h"
#include "support/pages/PageHarness.h"
#include "support/pages/TestDialogService.h"
#include "ui/EventBoundary.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"
#include "ui/Texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Raises from its event handler, as a page's handler might.
class Thrower : public QObject {
public:
    // kThrow raises an Exception and kThrowOther raises an int. User + 2 only counts, which shows
    // that events after a throw are still delivered.
    static constexpr QEvent::Type kThrow = QEvent::User;
    static constexpr QEvent::Type kThrowOther = static_cast<QEvent::Type>(QEvent::User + 1);
    int handled = 0;

    bool event(QEvent* e) override
    {
        if (e->type() == kThrow)
            throw Exception("Boom in a handler");
        if (e->type() == kThrowOther)
            throw 42;
        if (e->type() == QEvent::User + 2) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

TEST(Application, AnExceptionFromAnEventHandlerIsShownOnceAndTheProgramGoesOn)
{
    pages::TestDialogService dialogs;
    Thrower thrower;
    // The events are posted in the order throw, count, throw. The counting event sits between the
    // two throws, so handled == 1 proves the loop went on after the first exception.
    QCoreApplication::postEvent(&thrower, new QEvent(Thrower::kThrow));
    QCoreApplication::postEvent(&thrower, new QEvent(static_cast<QEvent::Type>(QEvent::User + 2)));
    QCoreApplication::postEvent(&thrower, new QEvent(Thrower::kThrowOther));
    // Two dialogs: the Exception's own message as an error, and a generic text for the int, which
    // carries no message.
    ASSERT_TRUE(pages::WaitUntil([&] { return dialogs.Dialogs().size() == 2; }));
    EXPECT_EQ(thrower.handled, 1);
    EXPECT_EQ(dialogs.Dialogs()[0].request.message.toStdString(), "Boom in a handler");
    EXPECT_EQ(dialogs.Dialogs()[0].request.kind, ui::DialogKind::Error);
    EXPECT_EQ(dialogs.Dialogs()[1].request.message.toStdString(), "Unexpected error");
    // Running the loop a while longer checks that no exception is reported a second time.
    pages::ProcessEventsFor(30);
    EXPECT_EQ(dialogs.Dialogs().size(), 2u);
}

TEST(Application, AnExceptionFromAClickOrATimerStopsAtItsBoundary)
{
    pages::TestDialogService dialogs;
    QPushButton button;
    // The connection handle is kept so the throwing slot can be removed before the second click.
    const auto failing = ui::Connect(&button, &QPushButton::clicked, &button, [] { throw Exception("Click failed"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // A zero-delay single shot runs the lambda from the event loop during the wait below, so its
    // exception passes through the timer's boundary.
    QTimer::singleShot(0, [] { throw Exception("Tick failed"); });
    ASSERT_TRUE(pages::WaitUntil([&] { return dialogs.Dialogs().size() == 2; }));
    EXPECT_EQ(dialogs.Dialogs()[0].request.message.toStdString(), "Click failed");
    EXPECT_EQ(dialogs.Dialogs()[1].request.message.toStdString(), "Tick failed");
    // The button still works.
    int clicks = 0;
    QObject::disconnect(failing);
    // checked is false because a plain QPushButton is not checkable.
    ui::Connect(&button, &QPushButton::clicked, &button, [&](bool checked) {
        EXPECT_FALSE(checked);
        ++clicks;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A page that composes one text itself and takes the others from base texts.
class GreetingPage : public ui::Form {
public:
    GreetingPage()
    {
        label = new QLabel(this);
        button = new QPushButton(this);
        composed = new QLabel(this);
        // SetText keeps the base text so a language change can translate it again. composed is set
        // by hand in LanguageChanged, so the constructor calls it once to fill in the first text.
        ui::SetText(label, "Hello");
        ui::SetText(button, "Cancel");
        SetCaption("Settings");
        LanguageChanged();
    }
    QLabel* label;
    QPushButton* button;
    QLabel* composed;

protected:
    void LanguageChanged() override { composed->setText(ui::Tr("Hello") + "!"); }
};

class LanguageTest : public testing::Test {
protected:
    // Removes the translator and announces the change, then processes events so no German text or
    // pending update reaches the next test.
    void TearDown() override
    {
        SetTranslator(nullptr);
        ui::Application::LanguageChanged();
        QCoreApplication::processEvents();
    }
    static void SpeakGerman()
    {
        static const std::map<std::string, std::string> german = {
            {"Hello", "Hallo"}, {"Cancel", "Abbrechen"}, {"Settings", "Einstellungen"}, {"OK", "Gut"}};
        // A text without an entry comes back unchanged, which is why "Open" stays English below.
        SetTranslator([](std::string_view text) {
            const auto found = german.find(std::string(text));
            return found == german.end() ? std::string(text) : found->second;
        });
        ui::Application::LanguageChanged();
    }
};

TEST_F(LanguageTest, ALanguageChangeShowsEveryPageAgainInTheNewLanguage)
{
    GreetingPage shown;
    // The wait is on the hidden page, so the test passes only if pages that were never shown are
    // updated too.
    GreetingPage hidden; // pages that are not shown follow too
    shown.Show();
    SpeakGerman();
    ASSERT_TRUE(pages::WaitUntil([&] { return hidden.label->text() == "Hallo"; }));
    for (GreetingPage* page : {&shown, &hidden}) {
        EXPECT_EQ(page->label->text().toStdString(), "Hallo");
        EXPECT_EQ(page->button->text().toStdString(), "Abbrechen");
        EXPECT_EQ(page->composed->text().toStdString(), "Hallo!");
    }
    // The caption given by SetCaption appears, translated, as the main window title.
    EXPECT_EQ(ui::GetMainWindow().windowTitle().toStdString(), "Einstellungen");
    // The base text stays untranslated while the label shows German.
    EXPECT_EQ(ui::BaseText(shown.label), "Hello");

    SetTranslator(nullptr);
    ui::Application::LanguageChanged();
    ASSERT_TRUE(pages::WaitUntil([&] { return shown.label->text() == "Hello"; }));
    EXPECT_EQ(ui::GetMainWindow().windowTitle().toStdString(), "Settings");
    // Hides the main window again so it does not stay visible into later tests.
    ui::GetMainWindow().hide();
}

TEST_F(LanguageTest, QtsOwnTextsGoThroughTheTranslateFunction)
{
    SpeakGerman();
    // "OK" under Qt's QPlatformTheme context is one of Qt's own texts, and it comes back from the
    // translator's map.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK").toStdString(), "Gut");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open").toStdString(), "Open");
}

TEST(Texts, SetTextRefusesAWidgetWithoutAText)
{
    QWidget plain;
    // A plain QWidget has no text to set, so SetText throws instead of quietly ignoring the call.
    EXPECT_THROW(ui::SetText(&plain, "Hello"), Exception);
}

} // namespace
