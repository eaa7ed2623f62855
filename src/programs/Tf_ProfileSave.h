#pragma once

#include "ui/Form.h"

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// The name dialog of the profile lists: a page opens it over itself with its current profile
// name; Done (or Return in the field) hands a non-empty name, exactly as typed, to the page's
// save and closes; Cancel closes without saving. One instance, shared by every page.
class Tf_ProfileSave : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_ProfileSave(QWidget* parent = nullptr);

    // Keeps onDone (replacing the one given before), proposes initialName and opens the dialog
    // through the navigator.
    void Show(const std::string& initialName, std::function<void(const std::string& name)> onDone);

    QLineEdit* NameEdit() const { return edName_; }

protected:
    void LanguageChanged() override;

private:
    void btDoneClick();
    void btBackClick();

    std::function<void(const std::string& name)> onDone_;
    QPushButton* btBack_;
    QPushButton* btDone_;
    QLineEdit* edName_;
};

// The dialog, created on first use and kept.
Tf_ProfileSave* GetProfileSaveForm();
