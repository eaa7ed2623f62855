#pragma once

#include "app/LangTable.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The readable source of one language's translations (resources/lang/<code>.lang), one text a
// line:
//
//     # a comment
//     "base text" = "translation"
//
// Inside the quotes \" stands for a quote and \\ for a backslash; no other escape exists, and a
// text holds no line break. Blank lines and comment lines are ignored.

// A fault in a source, with its file and line in the message.
class LangSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one source. A syntax error, a base text given twice, a base text holding "=" (which
// the language file cannot carry) raise LangSourceError naming fileName and the line.
app::LangEntry ParseLangSource(std::string_view text, const std::string& code, const std::string& fileName);

// Reads and parses the file; its code is the file name without its extension ("de.lang": "de").
app::LangEntry ReadLangSource(const std::string& path);

// The table of the given languages, in that order; the base texts are every text that any of
// them translates, in first-seen order.
app::LangTableData MakeLangTable(std::vector<app::LangEntry> languages);
