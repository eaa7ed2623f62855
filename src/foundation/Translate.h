#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one translate function of the program. User texts are written in the base language
// and pass through here at display time. Until a language manager installs its table, a
// text comes back unchanged; a translator that has no entry for a text must also return it
// unchanged, so callers may pass texts they composed from translated pieces.
std::string Translate(std::string_view text);

using Translator = std::function<std::string(std::string_view)>;

// Replaces the translator; an empty function restores the identity. Safe to call while
// other threads translate.
void SetTranslator(Translator translator);
