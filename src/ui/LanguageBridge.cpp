#include "ui/LanguageBridge.h"

#include "foundation/Translate.h"

namespace ui {

QString LanguageBridge::translate(const char*, const char* sourceText, const char*, int) const
{
    if (!sourceText)
        return {};
    const std::string translated = Translate(sourceText);
    // An empty answer tells Qt to keep its own text.
    if (translated == sourceText)
        return {};
    return QString::fromStdString(translated);
}

} // namespace ui
