#pragma once

#include "ui/Form.h"

#include <functional>
#include <string>

class QCheckBox;
class QFrame;
class QTextBrowser;
class QToolButton;

namespace app {

// What a caller may ask of the help page besides the page itself: a check box in a banner
// under the toolbar whose final state is handed back when the page closes.
struct BrowserPrompt {
    std::string text; // the box's base-language text; empty: no banner, no close call
    bool isChecked = false;
    std::function<void(void* user, bool ticked)> onClose;
    void* user = nullptr;
};

// The help page: one local HTML file beside the program ("<folder>/<code>.<name>") in the
// current language, else in English, on a page of its own with Back, arrows through the
// links followed, and the optional prompt banner.
class Tf_Browser : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_Browser(QWidget* parent = nullptr);

    // Opens the page in the current language, else in English; nothing when neither exists.
    void ShowPage(const std::string& folder, const std::string& name, const BrowserPrompt& prompt);
    // The program folder joined with folder and "<code>.<name>".
    static std::string PagePath(const std::string& folder, const std::string& name, const std::string& code);
    // Shows the page of that language without looking whether its file exists.
    void Open(const std::string& folder, const std::string& name, const std::string& code, const BrowserPrompt& prompt);

    void btBackClick();
    void BtnNavBackClick();
    void BtnNavForwardClick();
    void WebBrowserDidFinishLoad();
    void FormClose(ui::CloseAction& action);

    QFrame* ToolBar = nullptr;
    QToolButton* btBack = nullptr;
    QTextBrowser* WebBrowser = nullptr;
    QToolButton* BtnNavBack = nullptr;
    QToolButton* BtnNavForward = nullptr;
    QWidget* LayB = nullptr;
    QWidget* LayF = nullptr;
    QCheckBox* CbPrompt = nullptr;
    QFrame* PaneBanner = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowLinksInStyle();

    int bannerStyle = 0;
    BrowserPrompt prompt;
    bool firstLoad = false;
};

// The one help page, created on first use and kept.
Tf_Browser* GetBrowserForm();

} // namespace app
