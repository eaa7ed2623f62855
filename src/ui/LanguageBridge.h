#pragma once

#include <QTranslator>

namespace ui {

// Routes Qt's own translation (tr(), the captions of Qt's dialogs and buttons) to the
// program's translate function. Installing it anew makes Qt send LanguageChange to every
// widget, on which the pages show their texts in the new language.
class LanguageBridge : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    // Never empty: an empty translator would not make Qt announce the change.
    bool isEmpty() const override { return false; }
};

} // namespace ui
