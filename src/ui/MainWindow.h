#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace ui {

class Form;

// The program's one window: a stack of pages of which one is shown at a time. The window's
// rectangle is its geometry; it opens in a portrait size.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 480;
    static constexpr int kDefaultHeight = 860;

    MainWindow();
    ~MainWindow() override;

    // Names the page the program runs on (its end closes the window) and announces it with
    // MainFormChanged. The page joins the stack without being shown.
    void SetMainForm(Form* form);
    // Null until a main form is named, and again after that page was destroyed.
    Form* MainForm() const;

    // Adds the page to the stack when it is not there, makes it the one shown and shows the
    // window.
    void ShowForm(Form* form);
    // The page shown in the window, or null.
    Form* VisibleForm() const;

    // Sets the window's title from the shown page's caption, in the current language.
    void UpdateTitle();

    // Closes the window as the main form's close does: the window goes and, being the last
    // window, ends the program's event loop.
    void CloseWindow();

signals:
    void MainFormChanged(ui::Form* form);

protected:
    // Closing the window closes the page it shows, as closing that page's own window would:
    // a page over the main form returns to the one below, the main form ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    void Adopt(Form* form);

    QStackedWidget* stack_;
    QPointer<Form> mainForm_;
    bool closing_ = false;
};

// The application's main window.
MainWindow& GetMainWindow();

} // namespace ui
