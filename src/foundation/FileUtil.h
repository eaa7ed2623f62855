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

// The file that path names once symbolic links are followed (the path itself when it is no
// link). The file need not exist. Raises Exception for a loop of links.
std::string FollowLinks(const std::string& path);

// Replaces the file's bytes all at once: writes a temporary file of a name of its own,
// created exclusively beside the file, flushes it to disk and renames it over the file, so
// that a failure at any point leaves the old file whole and nothing left on disk, nor a
// second writer, can collide with it. A symbolic link is followed: its target is replaced and
// the link stays. The old file's permissions are kept; an existing file without write
// permission is left alone. On failure returns false with the reason in error, and the
// temporary file is gone. After a success, the temporary files that earlier replacements of
// the file left when killed part-way are removed (never one that a running replacement holds).
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error);

// Creates the file with the bytes, flushed to disk, only when nothing of that name exists
// (errno EEXIST otherwise). On failure returns false with errno kept and the reason in error;
// a file it created is removed again.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error);
