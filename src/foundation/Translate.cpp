/*
 * Keeps the installed translator behind a mutex as a shared pointer, which callers copy before
 * use.
 */
#include "Translate.h"

#include <memory>
#include <mutex>

namespace {

std::mutex translatorMutex;
std::shared_ptr<const Translator> currentTranslator;

} // namespace

std::string Translate(std::string_view text)
{
    std::shared_ptr<const Translator> translator;
    {
        std::lock_guard lock(translatorMutex);
        // The copy keeps this translator alive even if SetTranslator replaces it meanwhile.
        translator = currentTranslator;
    }
    // Called outside the lock so that a translator may itself translate.
    if (!translator)
        return std::string(text);
    return (*translator)(text);
}

void SetTranslator(Translator translator)
{
    std::shared_ptr<const Translator> next;
    // An empty function is stored as null, so Translate then returns texts unchanged.
    if (translator)
        next = std::make_shared<const Translator>(std::move(translator));
    std::lock_guard lock(translatorMutex);
    currentTranslator = std::move(next);
}
