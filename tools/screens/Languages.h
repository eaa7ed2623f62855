#pragma once

#include <string>

// Makes the language of that code the current one for the pictures that follow; false when
// the program has no such language. "en", the base language, is always there.
bool SwitchLanguage(const std::string& code);
