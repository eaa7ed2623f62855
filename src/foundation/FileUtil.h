#pragma once

#include <string>

// The folder of the running executable, without a trailing separator (except "/").
// Raises Exception when the executable's path cannot be read.
std::string GetAppDir();

// Takes the application's version text and drops it.
void AcceptVersionText(const std::string& text);

// Keeps text in "FRC.dat" beside the executable: when the file's text (UTF-8, a leading
// byte-order mark skipped) differs, rewrites it as the mark plus the text's bytes and
// returns true. Raises Exception when the file cannot be read or written.
bool StoreTextIfChanged(const std::string& text);

// Replaces the file's bytes all at once: writes a temporary file beside it, flushes it to
// disk and renames it over the file, so that a failure at any point leaves the old file
// whole. An existing file without write permission is left alone. On failure returns false
// with the reason in error.
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error);
