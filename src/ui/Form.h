#pragma once

#include <QChar>
#include <QWidget>

#include <functional>
#include <string>

namespace ui {

// What happens to a page after its close handler: hidden, or left as it is.
enum class CloseAction { None, Hide };

// The key code of the hardware Back key in key-up events; on a desktop keyboard Escape is it.
inline constexpr int kKeyHardwareBack = 137;

// A key released on a page, as its key-up handler sees it. The handler sets key to 0 to
// mark the key as used.
struct KeyUpEvent {
    int key = 0; // a Qt::Key code, or kKeyHardwareBack
    QChar keyChar;
    Qt::KeyboardModifiers shift;
};

// A page of the one main window. Pages are shown in the window's stack, one at a time; the
// handlers are plain function objects that a page sets in its constructor and that others
// (the form navigator, popups) may take over and give back.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Makes this the visible page of the main window, showing the window when it is hidden.
    void Show();
    // Runs the close handler with the action Hide; unless the handler changed it to None,
    // the page is hidden, or, for the main form, the window closes.
    void Close();

    bool Visible() const { return !isHidden(); }
    // True shows the page as Show does; false hides it and leaves the window as it is.
    void SetVisible(bool visible);

    // The window's title while this page is shown, as a base-language text.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string base);

    std::function<void()> OnShow;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void(KeyUpEvent& event)> OnKeyUp;

signals:
    // Sent first thing in the destructor, while the page is still a whole widget, so that
    // a layer lent to the page can be taken back before the page deletes its children.
    void Destroying(ui::Form* form);

protected:
    // Called on a language change after the texts set with SetText were shown again: a
    // page re-sets here the texts it composes itself.
    virtual void LanguageChanged() {}

    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string caption_;
};

} // namespace ui
