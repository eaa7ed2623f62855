// The program pages under the mouse as a hand uses it: double-clicks on the name dialog's
// buttons and clicks into the number boxes, through the window, proved by what reached the
// fake tracker and what the boxes took.

#include "programs/ProgramPageFixture.h"
#include "programs/Tf_ParamsAP.h"
#include "programs/Tf_ParamsATL.h"
#include "programs/Tf_ParamsRegLong.h"
#include "programs/Tf_ProfileSave.h"
#include "ui/NumberBox.h"

#include <QRect>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

struct PageKind {
    const char* name;
    int boxes; // the number boxes a user can type into
    std::function<std::unique_ptr<Tf_ParamsBase>()> open;
};

template <class Page>
std::unique_ptr<Tf_ParamsBase> Opened(const std::function<void(Page&)>& prepare = {})
{
    auto page = std::make_unique<Page>();
    if (prepare)
        prepare(*page);
    page->Open();
    return page;
}

const PageKind kAstrophotography{"Astrophotography", 5, [] { return Opened<Tf_ParamsAP>(); }};
const PageKind kAstroTimeLapse{"Astro Time-lapse", 4, [] { return Opened<Tf_ParamsATL>(); }};
const PageKind kRegular{"Regular", 7, [] { return Opened<Tf_ParamsRegLong>([](auto& p) { p.regular = true; }); }};
const PageKind kLong{"Long", 8, [] { return Opened<Tf_ParamsRegLong>([](auto& p) { p.regular = false; }); }};

// The check box that opens a number box to typing, by the box's name.
const std::map<std::string, std::string> kRowChecks = {
    {"sbShootTimeHr", "cbShootTime"}, {"sbVideoTime", "cbVideoTime"},   {"sbPictures", "cbPictures"},
    {"sbInterval", "cbInterval"},     {"sbSwingRange", "cbSwingRange"}, {"numbox", "cbSpeed"},
    {"sbSwings", "cbSwingRange"}, // shown under the swing range while that is ticked
};

class PagesMouseTest : public ProgramPageFixture {
protected:
    void SetUp() override
    {
        ProgramPageFixture::SetUp();
        SetLocationSaved(true);
        Connect();
    }

    Tf_ParamsBase& Open(const PageKind& kind)
    {
        app::FormsMan& forms = app::GetFormsMan();
        while (!forms.Stack().empty())
            forms.Stack().back()->Close();
        page_ = kind.open();
        return *page_;
    }

    // Whether the centres of the two controls, the first on the shown page, the second on the
    // page below, fall on the same spot of the window.
    bool OnTopOf(const char* upper, const char* lower)
    {
        QWidget* top = ui.Find(upper);
        QWidget* below = page_->findChild<QWidget*>(lower);
        const QPoint centre = top->mapTo(top->window(), top->rect().center());
        return below && QRect(below->mapTo(below->window(), QPoint()), below->size()).contains(centre);
    }

    std::unique_ptr<Tf_ParamsBase> page_;
};

// Done saves and closes the dialog, Cancel closes it: the double-click's second press would
// land on Run, or on the page's Back, which lie in the same places.
TEST_F(PagesMouseTest, ADoubleClickOnTheNameDialogsButtonsRunsNothingAndARunClickAfterItRuns)
{
    struct Button {
        const char* dialogButton;
        const char* pageButton;
    };
    for (const PageKind& kind : {kAstrophotography, kAstroTimeLapse}) {
        for (const Button& b : {Button{"btDone", "btAction"}, Button{"btBack", "btBack"}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + b.dialogButton);
            Tf_ParamsBase& page = Open(kind);
            ui.Click("btSave");
            ASSERT_EQ(ui.Shown(), GetProfileSaveForm());
            ui.Type("edName", "Double");
            ASSERT_TRUE(OnTopOf(b.dialogButton, b.pageButton));
            const size_t requests = link_->Requests().size();

            ui.DoubleClick(b.dialogButton);
            EXPECT_EQ(ui.Shown(), &page);
            EXPECT_EQ(ui.Text("btAction"), "Run");
            EXPECT_EQ(TrackerProgram(), 0);
            EXPECT_EQ(link_->Requests().size(), requests);
            EXPECT_EQ(ui.Items("lvProfiles").size(), std::string(b.dialogButton) == "btDone" ? 1u : 0u);

            ui.Click("btAction");
            EXPECT_EQ(TrackerProgram(), page.GetShootingMode());

            GetAppCore().ResetForTests();
            Connect(); // a fresh tracker
            std::filesystem::remove(folder_.SettingsPath());
            SetLocationSaved(true);
        }
    }
}

// Every number box a user can reach on every program page: a click into it and the typed
// digits replace its value.
TEST_F(PagesMouseTest, AClickIntoANumberBoxAndTypingReplacesItsValueOnEveryPage)
{
    for (const PageKind& kind : {kAstrophotography, kAstroTimeLapse, kRegular, kLong}) {
        SCOPED_TRACE(kind.name);
        Tf_ParamsBase& page = Open(kind);
        if (std::string(kind.name) == kAstrophotography.name) {
            // Every box of the page in sight: the custom rate and the dithering range too.
            ui.Pick("cbObject", "Custom");
            ui.SetChecked("CbDithering", true);
        }
        int boxes = 0;
        for (ui::NumberBox* box : page.findChildren<ui::NumberBox*>()) {
            const std::string name = box->objectName().toStdString();
            const std::string path =
                ui.Find(name) == box ? name : box->parentWidget()->objectName().toStdString() + "/" + name;
            SCOPED_TRACE(path);
            // A linked row's box takes typing while its row is ticked. The exposure of the
            // Regular page is fixed and not shown.
            const auto row = kRowChecks.find(name);
            const bool tick = !(box->isVisible() && box->isEnabled()) && row != kRowChecks.end() &&
                              ui.Visible(row->second) && ui.Enabled(row->second) && !ui.Checked(row->second);
            if (tick)
                ui.SetChecked(row->second, true);
            if (!box->isVisible() || !box->isEnabled())
                continue;
            page.findChild<QScrollArea*>("vsb")->ensureWidgetVisible(box);
            // Digits that the old text cannot swallow: none of its own are mere zeros.
            if (box->Value() == 0)
                ui.SetNumber(path, "3");
            // A value the box holds as typed, not its old one nor its upper limit (which would
            // also be what an overlong text is cut to).
            double typed = 0;
            for (double candidate : {2.0, 3.0, 0.5, 0.25}) {
                if (box->Normalized(candidate) == candidate && candidate != box->Value() && candidate != box->Max()) {
                    typed = candidate;
                    break;
                }
            }
            ASSERT_NE(typed, 0);
            ui.ClearFocus();

            ui.Click(path);
            ASSERT_TRUE(box->hasFocus());
            ui.TypeKeys(QString::number(typed).toStdString());
            ui.PressKey(Qt::Key_Return);
            EXPECT_EQ(box->Value(), typed);
            ++boxes;
            if (tick)
                ui.SetChecked(row->second, false);
        }
        EXPECT_EQ(boxes, kind.boxes);
    }
}

} // namespace
