/*
 * Shows one local help file in a QTextBrowser on a form of its own, reached through
 * GetBrowserForm. ShowPage picks the current language's file or the English one and hands it to
 * Open. Open loads the page, arms firstLoad, fills or hides the prompt banner and puts the form on
 * the navigator. Qt's historyChanged then drives WebBrowserDidFinishLoad, which hides both arrows
 * after a fresh Open and later shows each arrow only when the history allows that step. Closing
 * the form hands the box's state back through the prompt, and a style change recolours the links.
 */
#include "Tf_Browser.h"

#include "FormsMan.h"
#include "LangManager.h"
#include "NightManager.h"
#include "UIStyler.h"
#include "UIUtil.h"

#include "foundation/FileUtil.h"
#include "ui/EventBoundary.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

namespace fs = std::filesystem;

namespace app {

namespace {

// The language of a help file: the current code when it is one of the table's languages (and
// names no other folder), else English.
std::string HelpLanguage()
{
    LangManager& languages = GetLangManager();
    const std::string code = languages.CurrentCode();
    // FindIndex returning 0, or a code containing '/', falls back to "en"; the slash check keeps
    // the code from naming another folder inside PagePath.
    if (languages.FindIndex(code) == 0 || code.find('/') != std::string::npos)
        return "en";
    return code;
}

// A toolbar slot of 48 x 48 with 10 of room on either side, filled by its arrow button.
QWidget* ArrowSlot(const char* name, QToolButton*& button, const char* buttonName, const QString& arrow, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    slot->setFixedSize(48, 48);
    auto* layout = new QHBoxLayout(slot);
    // Four pixels above and below leave the button 48 wide and 40 high inside its slot.
    layout->setContentsMargins(0, 4, 0, 4);
    button = new QToolButton(slot);
    button->setObjectName(buttonName);
    button->setText(arrow);
    QFont font = button->font();
    font.setPointSize(16);
    button->setFont(font);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    return slot;
}

} // namespace

Tf_Browser::Tf_Browser(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_Browser");
    resize(320, 430);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    ToolBar = new QFrame(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setFixedHeight(48);
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(4, 0, 0, 0);
    bar->setSpacing(0);
    btBack = new QToolButton(ToolBar);
    btBack->setObjectName("btBack");
    btBack->setMinimumSize(64, 40);
    ui::SetText(btBack, "Back");
    bar->addWidget(btBack);
    bar->addStretch(1);
    LayB = ArrowSlot("LayB", BtnNavBack, "BtnNavBack", QString::fromUtf8("\u25C0"), ToolBar);
    LayF = ArrowSlot("LayF", BtnNavForward, "BtnNavForward", QString::fromUtf8("\u25B6"), ToolBar);
    bar->addSpacing(10);
    bar->addWidget(LayB);
    bar->addSpacing(20);
    bar->addWidget(LayF);
    bar->addSpacing(10);
    page->addWidget(ToolBar);

    PaneBanner = new QFrame(this);
    PaneBanner->setObjectName("PaneBanner");
    PaneBanner->setFixedHeight(42);
    auto* banner = new QHBoxLayout(PaneBanner);
    banner->setContentsMargins(10, 5, 10, 0);
    CbPrompt = new QCheckBox(PaneBanner);
    CbPrompt->setObjectName("CbPrompt");
    banner->addWidget(CbPrompt);
    page->addWidget(PaneBanner);

    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName("WebBrowser");
    WebBrowser->document()->setDocumentMargin(10);
    page->addWidget(WebBrowser, 1);

    ui::Connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(BtnNavBack, &QToolButton::clicked, this, [this] { BtnNavBackClick(); });
    ui::Connect(BtnNavForward, &QToolButton::clicked, this, [this] { BtnNavForwardClick(); });
    // Qt's history has moved on when it says so: the point where the arrows can be set.
    ui::Connect(WebBrowser, &QTextBrowser::historyChanged, this, [this] { WebBrowserDidFinishLoad(); });
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };

    prompt.text.clear();
    UIStyler::RegisterPanel(bannerStyle, PaneBanner, 1);
    AlignBackButton(btBack);
    ShowLinksInStyle();
}

void Tf_Browser::ShowPage(const std::string& folder, const std::string& name, const BrowserPrompt& shown)
{
    std::error_code ec;
    const std::string code = HelpLanguage();
    // The error code keeps a failed existence check from throwing; it counts as a missing file and
    // moves on to English. When neither file exists, nothing is loaded and the form is not opened.
    if (fs::exists(PagePath(folder, name, code), ec))
        Open(folder, name, code, shown);
    else if (fs::exists(PagePath(folder, name, "en"), ec))
        Open(folder, name, "en", shown);
}

std::string Tf_Browser::PagePath(const std::string& folder, const std::string& name, const std::string& code)
{
    // For example, folder "Help", name "index.html" and code "de" give <program
    // folder>/Help/de.index.html.
    return (fs::path(GetAppDir()) / folder / (code + "." + name)).string();
}

void Tf_Browser::Open(const std::string& folder, const std::string& name, const std::string& code,
                      const BrowserPrompt& shown)
{
    const QUrl address = QUrl::fromLocalFile(QString::fromStdString(PagePath(folder, name, code)));
    // Set before setSource so that the historyChanged the load sends is taken as this page's first
    // load and hides both arrows.
    firstLoad = true;
    const bool samePage = WebBrowser->source() == address;
    WebBrowser->setSource(address);
    // Loading the page already shown moves no history, so Qt sends no word of it.
    if (samePage)
        WebBrowserDidFinishLoad();
    // The prompt is kept until the next Open, so FormClose reports to whoever opened this page.
    prompt = shown;
    PaneBanner->setVisible(!prompt.text.empty());
    if (!prompt.text.empty()) {
        CbPrompt->setChecked(prompt.isChecked);
        ui::SetText(CbPrompt, prompt.text);
    }
    GetFormsMan().OpenForm(this);
}

void Tf_Browser::btBackClick()
{
    Close();
}

void Tf_Browser::BtnNavBackClick()
{
    WebBrowser->backward();
}

void Tf_Browser::BtnNavForwardClick()
{
    WebBrowser->forward();
}

void Tf_Browser::WebBrowserDidFinishLoad()
{
    // A fresh Open hides the arrows even when the history still holds pages from earlier visits;
    // only later moves through links show them.
    if (firstLoad) {
        firstLoad = false;
        BtnNavBack->hide();
        BtnNavForward->hide();
        return;
    }
    BtnNavBack->setVisible(WebBrowser->isBackwardAvailable());
    BtnNavForward->setVisible(WebBrowser->isForwardAvailable());
}

void Tf_Browser::FormClose(ui::CloseAction&)
{
    // Without banner text there is no call, even when onClose is set. With both, the callback gets
    // the box's state at closing, whether ticked or not.
    if (!prompt.text.empty() && prompt.onClose)
        prompt.onClose(prompt.user, CbPrompt->isChecked());
}

void Tf_Browser::changeEvent(QEvent* event)
{
    // StyleChange arrives when the widget's style or style sheet changes, which is the moment to
    // rework the link colour before the base class handles the event.
    if (event->type() == QEvent::StyleChange)
        ShowLinksInStyle();
    ui::Form::changeEvent(event);
}

// Style sheets do not reach the links inside the page, which take their colour when the page
// is read: a blue link would be the one bright spot of the night style.
void Tf_Browser::ShowLinksInStyle()
{
    const QString css = GetNightManager().IsNight() ? "a { color: #d01c1c; }" : QString();
    // An unchanged sheet returns early, so repeated style changes do not reload the page.
    if (WebBrowser->document()->defaultStyleSheet() == css)
        return;
    WebBrowser->document()->setDefaultStyleSheet(css);
    // Reloading applies the new sheet to the page shown; before any page is loaded there is
    // nothing to redo.
    if (!WebBrowser->source().isEmpty())
        WebBrowser->reload();
}

Tf_Browser* GetBrowserForm()
{
    // Built on the first call without a parent; every later call returns the same form.
    static Tf_Browser* form = new Tf_Browser();
    return form;
}

} // namespace app
