/*
 * Tests of TToaster, which places its ToastRect frame and LabMsg label on the top page that
 * FormsMan shows, fades it in, holds it, fades it out and then takes it home again. The fixture
 * uses the shared main window, sets its main form and lays it out. TearDown clears the global
 * translator and hides that window, so no test leaves state behind for the next. Host reports
 * where the frame currently lies.
 */
#include "app/Toaster.h"

#include "app/AppInit.h"
#include "app/FormsMan.h"
#include "app/MessageBus.h"
#include "foundation/Translate.h"
#include "support/pages/PageHarness.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ToasterTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.SetMainForm(&main);
        main.Show();
        QCoreApplication::processEvents(); // lays the page out at the window's size
    }
    void TearDown() override
    {
        // The translator is global. TheTextIsTranslated sets it, so it must be cleared here.
        SetTranslator(nullptr);
        // The window is shared across tests through GetMainWindow, so it is hidden rather than
        // destroyed.
        window.hide();
    }

    // Where the toast is: the page it lies on, or null while it is home.
    QWidget* Host() const
    {
        // While the toast is not on a page, its frame is a child of the toaster itself.
        QWidget* parent = toaster.ToastRect()->parentWidget();
        return parent == &toaster ? nullptr : parent;
    }

    pages::TempProgramFolder folder;
    // window is declared before forms, so it is initialized before forms binds to it.
    ui::MainWindow& window = ui::GetMainWindow();
    app::FormsMan forms{window};
    ui::Form main;
    ui::Form page;
    // Declared last, so the toaster is destroyed first, before the pages and forms it refers to.
    app::TToaster toaster{forms};
};

// For 480×860: x = (480 − 396) / 2 = 42, and the centre y is about 860 × 0.85 = 731. The height is
// 10 pixels more than the label needs at a width 10 pixels narrower than the frame.
TEST_F(ToasterTest, TheToastLiesCentredAcrossTheTopPageAt85Percent)
{
    struct Case {
        int width, height;
        int toastWidth;
    };
    for (const Case& c : {Case{480, 860, 396}, Case{320, 400, 252}}) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, c.height);
        QCoreApplication::processEvents();
        toaster.Show("Communication error");
        const QRect r = toaster.ToastRect()->geometry();
        EXPECT_EQ(Host(), &main);
        EXPECT_TRUE(toaster.ToastRect()->isVisible());
        EXPECT_EQ(r.width(), c.toastWidth);
        EXPECT_EQ(r.x(), (c.width - c.toastWidth) / 2);
        EXPECT_NEAR(r.center().y(), c.height * 0.85, 1.0);
        EXPECT_EQ(r.height(), toaster.LabMsg()->heightForWidth(c.toastWidth - 10) + 10);
        EXPECT_EQ(toaster.LabMsg()->text().toStdString(), "Communication error");
    }
}

// The wrapped text makes the frame more than twice as tall, with the same width and the same
// vertical centre.
TEST_F(ToasterTest, ALongTextWrapsAndTheToastGrowsAboutTheSameCentre)
{
    toaster.Show("Short");
    const QRect one = toaster.ToastRect()->geometry();
    toaster.Show("A much longer notice that cannot fit on one line of the toast and so has to wrap over several "
                 "lines, which makes the toast taller");
    const QRect many = toaster.ToastRect()->geometry();
    EXPECT_GT(many.height(), one.height() * 2);
    EXPECT_NEAR(many.center().y(), one.center().y(), 1.0);
    EXPECT_EQ(many.width(), one.width());
}

TEST_F(ToasterTest, TheTextIsTranslated)
{
    SetTranslator([](std::string_view text) {
        return text == "Location Updated" ? std::string("Standort aktualisiert") : std::string(text);
    });
    toaster.Show("Location Updated");
    EXPECT_EQ(toaster.LabMsg()->text().toStdString(), "Standort aktualisiert");
}

// The test waits until the first toast is partly faded in, so the replacement comes in the middle
// of a cycle. The frame must then restart at opacity 0 with the animation running forward. Only
// one frame may exist.
TEST_F(ToasterTest, ANewToastReplacesTheOneShowingAndStartsAFullCycle)
{
    toaster.Show("First");
    ASSERT_TRUE(pages::WaitUntil([&] { return toaster.Opacity() > 0.3; }));
    toaster.Show("Second");
    EXPECT_EQ(toaster.LabMsg()->text().toStdString(), "Second");
    EXPECT_EQ(toaster.Opacity(), 0.0);
    EXPECT_FALSE(toaster.FadeAnimation().Inverse());
    EXPECT_EQ(main.findChildren<QFrame*>("ToastRect").size(), 1);
}

TEST_F(ToasterTest, ACycleFadesInHoldsFadesOutAndLeavesNothing)
{
    toaster.Show("Updated power level");
    // The hold: fully shown, the reverse run waiting.
    ASSERT_TRUE(pages::WaitUntil([&] { return toaster.FadeAnimation().Inverse(); }));
    // Full opacity in the hold is 0.99, not 1.
    EXPECT_DOUBLE_EQ(toaster.Opacity(), 0.99);
    EXPECT_EQ(Host(), &main);
    // Once the fade-out ends, the frame goes back to the toaster.
    ASSERT_TRUE(pages::WaitUntil([&] { return Host() == nullptr; }));
    EXPECT_FALSE(toaster.ToastRect()->isVisible());
    EXPECT_FALSE(toaster.FadeAnimation().Running());
}

// Opening a page over main withdraws the toast. A toast shown afterwards lands on the new page,
// and closing that page withdraws it again.
TEST_F(ToasterTest, CoveringOrClosingThePageTakesTheToastAway)
{
    toaster.Show("On the main menu");
    forms.OpenForm(&page);
    EXPECT_EQ(Host(), nullptr);
    EXPECT_FALSE(toaster.ToastRect()->isVisible());

    toaster.Show("On the page");
    EXPECT_EQ(Host(), &page);
    page.Close();
    EXPECT_EQ(Host(), nullptr);
    // Whatever the withdrawal set in motion stays invisible.
    pages::ProcessEventsFor(100);
    EXPECT_EQ(Host(), nullptr);
    EXPECT_FALSE(toaster.ToastRect()->isVisible());
}

TEST_F(ToasterTest, APageShownOrReturnedToLeavesTheToastAlone)
{
    toaster.Show("Stays");
    // Change messages for another page with these flags must neither withdraw the toast nor stop
    // its animation.
    app::MessageBus::Default().Send(app::FormsManChangeMessage(&page, true, false));
    app::MessageBus::Default().Send(app::FormsManChangeMessage(&page, true, true));
    EXPECT_EQ(Host(), &main);
    EXPECT_TRUE(toaster.FadeAnimation().Running());
}

// The page is deleted while its toast is still fading. The toaster must let go of it, and the next
// Show finds main on top.
TEST_F(ToasterTest, APageDestroyedWhileItsToastFadesIsNeverTouchedAgain)
{
    auto doomed = std::make_unique<ui::Form>();
    forms.OpenForm(doomed.get());
    toaster.Show("Fading");
    EXPECT_EQ(Host(), doomed.get());
    doomed.reset();
    EXPECT_EQ(Host(), nullptr);
    pages::ProcessEventsFor(100);
    // The toaster still works, on the page now on top.
    toaster.Show("Again");
    EXPECT_EQ(Host(), &main);
}

// This is a fresh window with no main form. Show does nothing: the frame stays home, the label
// stays empty and no animation starts.
TEST(Toaster, WithoutAMainFormNothingIsShown)
{
    ui::MainWindow window;
    app::FormsMan forms(window);
    app::TToaster toaster(forms);
    toaster.Show("Too early");
    EXPECT_EQ(toaster.ToastRect()->parentWidget(), &toaster);
    EXPECT_TRUE(toaster.LabMsg()->text().isEmpty());
    EXPECT_FALSE(toaster.FadeAnimation().Running());
}

} // namespace

namespace {

// The free ShowToast uses the program's main window. The frame and its label are found under main
// by object name.
TEST(ShowToast, ShowsOverTheProgramsTopPage)
{
    pages::TempProgramFolder folder;
    ui::Form main;
    ui::GetMainWindow().SetMainForm(&main);
    main.Show();
    app::ShowToast("Failed to run task");
    const auto toasts = main.findChildren<QFrame*>("ToastRect");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0]->isVisible());
    EXPECT_EQ(toasts[0]->findChild<QLabel*>("LabMsg")->text().toStdString(), "Failed to run task");
    // The shared window is hidden so that later tests start without it showing.
    ui::GetMainWindow().hide();
}

} // namespace
