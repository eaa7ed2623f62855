/*
 * Tests Tf_Browser, the help form, opened over a main form set in the main window. The tests cover
 * which language file it loads, how its back and forward arrows and its prompt banner behave, and
 * how it follows language and night style changes sent through the message bus. Each test writes
 * pages into a temporary help folder, named by a language code, a dot and kPage, and then calls
 * ShowPage. Results are read from the form manager's top form and the browser's source URL.
 */
#include "app/FormsMan.h"
#include "app/LangManager.h"
#include "app/MessageBus.h"
#include "app/NightManager.h"
#include "app/TStyleChangedMessage.h"
#include "app/Tf_Browser.h"

#include "foundation/FileUtil.h"
#include "foundation/Translate.h"
#include "support/pages/PageHarness.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"
#include "ui/StyleSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using app::BrowserPrompt;
using app::GetLangManager;
using app::Tf_Browser;

namespace {

// Page name passed to ShowPage; WritePage stores each language's copy as code + "." + this name in
// the help folder.
const char* const kPage = "connect-help.html";

// A main form over the program's navigator and a help folder of the test's own; the help
// page is opened from the main form. The program speaks English and is in the day style at
// the start and at the end.
class BrowserTest : public testing::Test {
protected:
    BrowserTest()
    {
        main.setObjectName("main");
        // Touched before the main form is registered; its return value is not used.
        app::GetFormsMan();
        ui::GetMainWindow().SetMainForm(&main);
        main.Show();
        fs::create_directories(helpDir);
    }
    ~BrowserTest() override
    {
        // Closed only if still on top, so a test that ends with the page open does not leave it
        // over the main form.
        if (app::GetFormsMan().TopForm() == &browser)
            browser.Close();
        // Reloads the program's own table, undoing tests that load another, and returns to index
        // 0, whose texts are English as SwitchingLanguageReTextsTheOpenPage shows.
        GetLangManager().lang.LoadFromFile((fs::path(GetAppDir()) / "lang.lng").string());
        GetLangManager().SelectByIndex(0);
        app::GetNightManager().SetNight(false);
        ui::GetMainWindow().hide();
    }

    void WritePage(const std::string& code, const std::string& body)
    {
        // Every page carries a link to the #end anchor on the same page, so FollowLink can add
        // history without a second file.
        std::ofstream(helpDir / (code + "." + kPage)) << "<html><body>" << body
                                                      << "<p><a href=\"#end\">to the end</a></p>"
                                                      << "<p><a name=\"end\"></a>end</p></body></html>";
    }

    // The language of the page shown, or nothing when the help page is not on top.
    std::optional<std::string> ShownLanguage() const
    {
        if (app::GetFormsMan().TopForm() != &browser)
            return std::nullopt;
        const std::string file = fs::path(browser.WebBrowser->source().toLocalFile().toStdString()).filename();
        // The language is the file name up to its first dot: de.connect-help.html gives "de".
        return file.substr(0, file.find('.'));
    }

    void FollowLink(const char* fragment)
    {
        // Only the fragment changes, so the same file stays loaded while a history entry is added,
        // which is what makes the back arrow appear.
        QUrl url = browser.WebBrowser->source();
        url.setFragment(fragment);
        browser.WebBrowser->setSource(url);
    }

    // Declared before helpDir, which is built from it, and before the browser that reads pages
    // inside it.
    pages::TempProgramFolder folder;
    const fs::path helpDir = folder.Path() / "help";
    ui::Form main;
    Tf_Browser browser;
};

} // namespace

TEST_F(BrowserTest, PicksTheCurrentLanguageElseEnglishElseNothing)
{
    const struct {
        const char* name;
        const char* current; // a code of the shipped table, or "en"
        std::vector<const char*> files;
        std::optional<std::string> shown;
    } cases[] = {
        {"current language present", "de", {"en", "de"}, "de"},
        {"current language missing", "de", {"en"}, "en"},
        {"English without its file", "en", {"de"}, std::nullopt},
        {"no file at all", "de", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty help folder, so a file written for the previous case
        // cannot be picked.
        fs::remove_all(helpDir);
        fs::create_directories(helpDir);
        for (const char* code : c.files)
            WritePage(code, code);
        GetLangManager().SelectByIndex(GetLangManager().FindIndex(c.current));
        ASSERT_EQ(GetLangManager().CurrentCode(), c.current);

        int calls = 0;
        // Counting the callback shows that it runs once on closing when a page was shown, and
        // never when nothing opened.
        browser.ShowPage(helpDir.string(), kPage, {"Remember", false, [&](void*, bool) { ++calls; }, nullptr});
        EXPECT_EQ(ShownLanguage(), c.shown);
        // Only an opened page can be closed with btBack; when none opened, the main form must
        // already be on top.
        if (ShownLanguage())
            browser.btBack->click();
        EXPECT_EQ(app::GetFormsMan().TopForm(), &main);
        EXPECT_EQ(calls, c.shown ? 1 : 0);
    }
}

TEST_F(BrowserTest, AFileNameTakesOnlyACodeOfTheTableOrEnglish)
{
    app::LangTableData data;
    // SelectByIndex(1) picks ja and SelectByIndex(2) picks the code containing "..", as the assert
    // after it confirms.
    data.languages = {{"ja", {}}, {"../secret", {}}};
    const std::string table = (folder.Path() / "lang.lng").string();
    std::ofstream(table, std::ios::binary) << app::WriteLangStream(data);
    GetLangManager().lang.LoadFromFile(table);
    WritePage("en", "en");
    WritePage("ja", "ja");
    // A page outside the help folder; the expectation is that a code containing ".." is refused
    // and the English page shown instead.
    fs::create_directories(folder.Path() / "secret");
    std::ofstream(folder.Path() / "secret" / ("." + std::string(kPage))) << "outside";

    GetLangManager().SelectByIndex(1);
    browser.ShowPage(helpDir.string(), kPage, {});
    EXPECT_EQ(ShownLanguage(), "ja");
    browser.btBack->click();

    GetLangManager().SelectByIndex(2);
    ASSERT_EQ(GetLangManager().CurrentCode(), "../secret");
    browser.ShowPage(helpDir.string(), kPage, {});
    EXPECT_EQ(ShownLanguage(), "en");
}

TEST_F(BrowserTest, ArrowsFollowTheLinksButStartHiddenOnEveryOpening)
{
    WritePage("en", "help");
    // The arrows are visible before any opening, so it is ShowPage that hides both.
    EXPECT_TRUE(browser.BtnNavBack->isVisibleTo(&browser));
    browser.ShowPage(helpDir.string(), kPage, {});
    EXPECT_FALSE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_FALSE(browser.BtnNavForward->isVisibleTo(&browser));

    // A jump within the page makes back available, so only the back arrow shows; stepping back
    // then swaps the two arrows.
    FollowLink("end");
    EXPECT_TRUE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_FALSE(browser.BtnNavForward->isVisibleTo(&browser));
    browser.BtnNavBack->click();
    EXPECT_FALSE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_TRUE(browser.BtnNavForward->isVisibleTo(&browser));
    browser.BtnNavForward->click();
    EXPECT_TRUE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_FALSE(browser.BtnNavForward->isVisibleTo(&browser));

    // A second opening: the history still holds the first, yet both arrows start hidden.
    browser.btBack->click();
    browser.ShowPage(helpDir.string(), kPage, {});
    ASSERT_TRUE(browser.WebBrowser->isBackwardAvailable());
    EXPECT_FALSE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_FALSE(browser.BtnNavForward->isVisibleTo(&browser));

    // Also when the page left open is the very page opened again.
    FollowLink("end");
    browser.BtnNavBack->click();
    ASSERT_TRUE(browser.BtnNavForward->isVisibleTo(&browser));
    browser.btBack->click();
    browser.ShowPage(helpDir.string(), kPage, {});
    EXPECT_FALSE(browser.BtnNavBack->isVisibleTo(&browser));
    EXPECT_FALSE(browser.BtnNavForward->isVisibleTo(&browser));
}

TEST_F(BrowserTest, ThePromptBannerHandsBackTheBoxOnClose)
{
    WritePage("en", "help");
    browser.ShowPage(helpDir.string(), kPage, {});
    // With an empty prompt the banner stays hidden.
    EXPECT_FALSE(browser.PaneBanner->isVisibleTo(&browser));
    browser.btBack->click();

    std::vector<std::pair<void*, bool>> calls;
    int user = 0;
    browser.ShowPage(helpDir.string(), kPage,
                     {"Show this at every start", true, [&](void* u, bool ticked) { calls.emplace_back(u, ticked); }, &user});
    EXPECT_TRUE(browser.PaneBanner->isVisibleTo(&browser));
    EXPECT_EQ(browser.CbPrompt->text(), "Show this at every start");
    EXPECT_TRUE(browser.CbPrompt->isChecked());
    browser.CbPrompt->click();
    // Ticking alone calls nothing; closing calls once with the final state, false after one click
    // from ticked.
    EXPECT_TRUE(calls.empty());
    browser.btBack->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(static_cast<void*>(&user), false));
    EXPECT_EQ(app::GetFormsMan().TopForm(), &main);
}

TEST_F(BrowserTest, SwitchingLanguageReTextsTheOpenPage)
{
    WritePage("en", "help");
    browser.ShowPage(helpDir.string(), kPage, {"Remember", false, [](void*, bool) {}, nullptr});
    EXPECT_EQ(browser.btBack->text(), "Back");
    int styleMessages = 0;
    const auto id = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [&](const app::TStyleChangedMessage&) { ++styleMessages; });

    GetLangManager().SelectByIndex(GetLangManager().FindIndex("de"));
    // A language change publishes one style message. The button text is updated afterwards, so
    // WaitUntil polls for it.
    EXPECT_EQ(styleMessages, 1);
    EXPECT_TRUE(pages::WaitUntil([&] { return browser.btBack->text() == "Zurück"; }));
    GetLangManager().SelectByIndex(0);
    EXPECT_TRUE(pages::WaitUntil([&] { return browser.btBack->text() == "Back"; }));
    EXPECT_EQ(styleMessages, 2);
    app::MessageBus::Default().Unsubscribe(id);
}

TEST_F(BrowserTest, NightStyleIsAppliedToTheApplicationAndLeavesNoBrightSpot)
{
    WritePage("en", "<h2>Connecting</h2><p>Some text.</p><p><a href=\"#end\">a link</a></p>");
    browser.ShowPage(helpDir.string(), kPage, {"Remember", true, [](void*, bool) {}, nullptr});
    int styleMessages = 0;
    const auto id = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [&](const app::TStyleChangedMessage&) { ++styleMessages; });

    app::GetNightManager().SetMode(1);
    // Night mode sets the application-wide style sheet and announces it once; a second SetMode(1)
    // announces nothing.
    EXPECT_EQ(qApp->styleSheet(), ui::StyleSheetText(ui::Style::Night));
    EXPECT_EQ(styleMessages, 1);
    app::GetNightManager().SetMode(1); // already night: nothing is applied again
    EXPECT_EQ(styleMessages, 1);

    browser.resize(320, 430);
    const QImage image = browser.grab().toImage();
    int brightest = 0;
    int greenest = 0;
    // Scans every pixel of the grabbed form: red must stay at or below 0xE0, and green and blue at
    // or below 0x40, so no light area survives in night style.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            brightest = std::max(brightest, c.red());
            greenest = std::max({greenest, c.green(), c.blue()});
        }
    }
    EXPECT_LE(brightest, 0xE0);
    EXPECT_LE(greenest, 0x40);
    const QImage banner = browser.PaneBanner->grab().toImage();
    // OR-ing in 0xFF000000u forces full alpha, so only the colour is compared; the sample sits two
    // pixels from the banner's right edge, halfway down.
    EXPECT_EQ(banner.pixel(banner.width() - 2, banner.height() / 2) | 0xFF000000u, 0xFF050505u);

    app::GetNightManager().SetMode(0);
    EXPECT_EQ(qApp->styleSheet(), ui::StyleSheetText(ui::Style::Day));
    const QImage dayBanner = browser.PaneBanner->grab().toImage();
    EXPECT_EQ(dayBanner.pixel(dayBanner.width() - 2, dayBanner.height() / 2) | 0xFF000000u, 0xFFE4E4E4u);
    app::MessageBus::Default().Unsubscribe(id);
}
