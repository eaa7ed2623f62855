/*
 * Keeps settings as one JSON object in a file. The constructor loads the file into root_; getters
 * read root_ or an object inside a top-level array through the shared In helpers; every setter
 * goes through SetValue, which replaces the member and, with autosave, calls Save. When loading
 * finds bytes that are not a JSON object, those bytes wait in unreadable_, and Save must copy them
 * to a .bad file before it writes the settings file. Section access addresses array elements by
 * name and index and reshapes the tree in memory as it goes.
 */
#include "KVStore.h"

#include "DLog.h"
#include "Exception.h"
#include "FileUtil.h"
#include "RtlUtil.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Prefixed to every save and skipped on load.
const std::string kBom = "\xEF\xBB\xBF";

[[noreturn]] void ThrowNotInteger(const std::string& literal)
{
    throw Exception("'" + literal + "' is not a valid integer value");
}

// A plain decimal integer literal (optional minus, digits only) within T's range.
template <typename T>
T ParseIntegerLiteral(const std::string& literal)
{
    // from_chars must consume the whole literal, so 1.0, 1e3 and, for int32_t, 2147483648 all
    // raise. An empty literal or one with a leading plus raises too.
    T value{};
    const char* first = literal.data();
    const char* last = first + literal.size();
    const auto r = std::from_chars(first, last, value);
    if (literal.empty() || r.ec != std::errc() || r.ptr != last || literal[0] == '+')
        ThrowNotInteger(literal);
    return value;
}

char LocaleDecimalSeparator()
{
    // Uses the C locale's decimal point only when it is a single character; otherwise '.'.
    const char* point = std::localeconv()->decimal_point;
    return point && point[0] && !point[1] ? point[0] : '.';
}

// The getter rules of the store, on any object (the root or a section).
std::string GetStringIn(const JsonValue& object, const std::string& key, const std::string& def)
{
    // Strings convert to UTF-8 and numbers become display text; any other kind gives def.
    const JsonValue* v = object.Find(Utf8ToUtf16(key));
    if (!v)
        return def;
    if (v->Is(JsonValue::Kind::String))
        return Utf16ToUtf8(v->text);
    if (!v->Is(JsonValue::Kind::Number))
        return def;
    const std::string& literal = v->literal;
    // Long literals without a point are read as 64-bit integers so that big whole numbers keep
    // every digit: 1234567890123456789 stays as written instead of 1.23456789012346E18. Such a
    // literal that is not a plain in-range integer raises. Up to eleven characters hold at most
    // eleven digits, which the 15-digit path shows exactly.
    if (literal.size() > 11 && literal.find('.') == std::string::npos)
        return std::to_string(ParseIntegerLiteral<int64_t>(literal));
    double d = 0;
    const auto r = std::from_chars(literal.data(), literal.data() + literal.size(), d);
    // Shorter literals are normalised through a double. For example, 2.50 reads as 2.5 (2,5 under
    // a comma locale) and 1e3 as 1000. An out-of-range literal such as 1e999 gives def.
    return r.ec == std::errc() ? FormatDouble15(d, LocaleDecimalSeparator()) : def;
}

int32_t GetIntIn(const JsonValue& object, const std::string& key, int32_t def)
{
    const JsonValue* v = object.Find(Utf8ToUtf16(key));
    if (!v || !v->Is(JsonValue::Kind::Number))
        return def;
    // A number that is not a 32-bit integer raises here instead of falling back to def.
    return ParseIntegerLiteral<int32_t>(v->literal);
}

double GetDoubleIn(const JsonValue& object, const std::string& key, double def)
{
    const JsonValue* v = object.Find(Utf8ToUtf16(key));
    if (!v || !v->Is(JsonValue::Kind::Number))
        return def;
    double d = 0;
    const auto r = std::from_chars(v->literal.data(), v->literal.data() + v->literal.size(), d);
    // An out-of-range literal gives def, not an infinity.
    return r.ec == std::errc() ? d : def;
}

bool GetBoolIn(const JsonValue& object, const std::string& key, bool def)
{
    // Any non-zero integer reads as true; a fractional number raises as in GetIntIn.
    return GetIntIn(object, key, def ? 1 : 0) != 0;
}

JsonValue IntValue(int32_t value)
{
    return JsonValue::Number(std::to_string(value));
}

void Log(const std::string& message)
{
    DLog::Instance().Info(message);
}

// How many numbered copies of unreadable files ("<name>.bad.1" ...) a save tries before it
// gives up.
constexpr int kMaxAsideCopies = 100;

// Reads the whole file into bytes; false with errno set when a read fails.
bool ReadAll(int fd, std::string& bytes)
{
    // Appends to bytes and retries reads interrupted by a signal.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buf, static_cast<size_t>(n));
    }
}

// The path is a regular file holding exactly these bytes.
bool HoldsBytes(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string content;
    // The size test runs before reading, so a file of another length is never read; a non-regular
    // file never matches.
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size()
                   && ReadAll(fd, content) && content == bytes;
    ::close(fd);
    return same;
}

} // namespace

KVStore::KVStore(bool autosave) : KVStore(DefaultFileName, autosave) {}

// Loads at once, so a file that exists but cannot be opened or read makes construction throw.
KVStore::KVStore(const std::string& fileName, bool autosave)
    : path_((fs::path(GetAppDir()) / fileName).string()), autosave_(autosave)
{
    Load();
}

void KVStore::Load()
{
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves root_ as the empty object it starts as.
        if (errno == ENOENT)
            return;
        throw Exception("Cannot open file \"" + path_ + "\". " + std::strerror(errno));
    }
    std::string bytes;
    if (!ReadAll(fd, bytes)) {
        // errno is saved first because close may change it.
        const int err = errno;
        ::close(fd);
        throw Exception("Cannot read file \"" + path_ + "\". " + std::strerror(err));
    }
    ::close(fd);

    // A file holding only the byte-order mark, or nothing, reads as empty and is not treated as
    // unreadable.
    const std::string_view content = std::string_view(bytes).substr(bytes.starts_with(kBom) ? kBom.size() : 0);
    if (content.empty())
        return;
    std::u16string text;
    JsonValue parsed;
    // On failure the original bytes, mark included, are kept for KeepUnreadableAside while root_
    // stays empty, so the next save cannot overwrite them without a copy.
    if (DecodeUtf8(content, text) && ParseJson(text, parsed) && parsed.Is(JsonValue::Kind::Object))
        root_ = std::move(parsed);
    else
        unreadable_ = std::move(bytes);
}

// Returns true once a file beside the real settings file holds the unreadable bytes, and clears
// unreadable_. It tries <name>.bad, then .bad.1 up to .bad.100, which is 101 names in all.
bool KVStore::KeepUnreadableAside()
{
    // Beside the real file: a link may lead out of a folder that cannot be written.
    const std::string base = FollowLinks(path_) + ".bad";
    std::string error;
    for (int n = 0; n <= kMaxAsideCopies; ++n) {
        const std::string aside = n == 0 ? base : base + "." + std::to_string(n);
        // A name that already holds the same bytes counts, so repeated failed loads do not pile up
        // copies.
        if (HoldsBytes(aside, unreadable_)) {
            unreadable_.clear();
            return true;
        }
        // "<name>.bad" is replaced when it can be; any later name only when it is free, so
        // that no copy that cannot be replaced is ever overwritten.
        if (n == 0 ? ReplaceFileContents(aside, unreadable_, error) : WriteNewFile(aside, unreadable_, error)) {
            Log("KVStore: unreadable " + path_ + " kept as " + aside);
            unreadable_.clear();
            return true;
        }
        // A numbered name is passed over only when the failed write left errno at EEXIST; any
        // other failure ends the search. A failure on the plain .bad name always moves on to
        // .bad.1.
        if (n > 0 && errno != EEXIST)
            break;
    }
    // unreadable_ stays set, so every later Save tries again before writing.
    Log("KVStore: cannot keep unreadable " + path_ + " aside (" + error + "), not saved");
    return false;
}

// Stops before writing the settings when the unreadable bytes could not be kept. Any
// std::exception is logged, so no std::exception leaves Save.
void KVStore::Save()
{
    try {
        if (!unreadable_.empty() && !KeepUnreadableAside())
            return;
        std::string error;
        if (!ReplaceFileContents(path_, kBom + WriteJson(root_), error))
            Log("KVStore: cannot save " + path_ + " (" + error + ")");
    } catch (const std::exception& e) {
        Log(std::string("KVStore: cannot save ") + path_ + " (" + e.what() + ")");
    }
}

std::string KVStore::GetString(const std::string& key, const std::string& def) const
{
    return GetStringIn(root_, key, def);
}

int32_t KVStore::GetInt(const std::string& key, int32_t def) const
{
    return GetIntIn(root_, key, def);
}

double KVStore::GetDouble(const std::string& key, double def) const
{
    return GetDoubleIn(root_, key, def);
}

bool KVStore::GetBool(const std::string& key, bool def) const
{
    return GetBoolIn(root_, key, def);
}

// Removes the first member with the key and appends the new value last, so a changed key moves to
// the end of its object. With an empty key the removal still runs and nothing is appended.
// Autosave saves the whole root even when object is a section.
void KVStore::SetValue(JsonValue& object, const std::string& key, JsonValue value)
{
    std::u16string k = Utf8ToUtf16(key);
    object.Remove(k);
    if (!k.empty())
        object.Append(std::move(k), std::move(value));
    if (autosave_)
        Save();
}

void KVStore::SetString(const std::string& key, const std::string& value)
{
    SetValue(root_, key, JsonValue::String(Utf8ToUtf16(value)));
}

void KVStore::SetInt(const std::string& key, int32_t value)
{
    SetValue(root_, key, IntValue(value));
}

void KVStore::SetDouble(const std::string& key, double value)
{
    // Refused before SetValue, so neither tree nor file changes. The stored literal always uses
    // '.'; only GetString shows the locale separator.
    if (!std::isfinite(value)) {
        Log("KVStore: non-finite value for " + key + " not stored");
        return;
    }
    SetValue(root_, key, JsonValue::Number(FormatDouble15(value)));
}

void KVStore::SetBool(const std::string& key, bool value)
{
    SetInt(key, value ? 1 : 0);
}

bool KVStore::Has(const std::string& key) const
{
    return root_.Find(Utf8ToUtf16(key)) != nullptr;
}

// Numbers count because GetString turns them into text.
bool KVStore::IsString(const std::string& key) const
{
    const JsonValue* v = root_.Find(Utf8ToUtf16(key));
    return v && (v->Is(JsonValue::Kind::String) || v->Is(JsonValue::Kind::Number));
}

bool KVStore::IsInt(const std::string& key) const
{
    const JsonValue* v = root_.Find(Utf8ToUtf16(key));
    return v && v->Is(JsonValue::Kind::Number);
}

// True for any number, although GetInt and GetBool still raise on a fractional one.
bool KVStore::IsDouble(const std::string& key) const
{
    return IsInt(key);
}

bool KVStore::IsBool(const std::string& key) const
{
    return IsInt(key);
}

// With autosave this saves even when no member had the key.
void KVStore::RemoveKey(const std::string& key)
{
    root_.Remove(Utf8ToUtf16(key));
    if (autosave_)
        Save();
}

// Each static call reads the whole file afresh and may throw from the constructor. The Store calls
// save once through the setter's autosave.
std::string KVStore::LoadString(const std::string& key, const std::string& def)
{
    return KVStore(true).GetString(key, def);
}

int32_t KVStore::LoadInt(const std::string& key, int32_t def)
{
    return KVStore(true).GetInt(key, def);
}

double KVStore::LoadDouble(const std::string& key, double def)
{
    return KVStore(true).GetDouble(key, def);
}

bool KVStore::LoadBool(const std::string& key, bool def)
{
    return KVStore(true).GetBool(key, def);
}

void KVStore::StoreString(const std::string& key, const std::string& value)
{
    KVStore(true).SetString(key, value);
}

void KVStore::StoreInt(const std::string& key, int32_t value)
{
    KVStore(true).SetInt(key, value);
}

void KVStore::StoreDouble(const std::string& key, double value)
{
    KVStore(true).SetDouble(key, value);
}

void KVStore::StoreBool(const std::string& key, bool value)
{
    KVStore(true).SetBool(key, value);
}

// Looks up without creating, so const callers leave the tree as it is.
const JsonValue* KVStore::ExistingArray(const std::string& arrayName) const
{
    const JsonValue* v = root_.Find(Utf8ToUtf16(arrayName));
    return v && v->Is(JsonValue::Kind::Array) ? v : nullptr;
}

// A member of another kind is removed and a new array is appended last. An empty key gets
// detached_, which is reset on each call and never saved because it is outside the tree. The
// reference lasts only until the members of object change.
JsonValue& KVStore::GetOrCreateArray(JsonValue& object, const std::string& key)
{
    const std::u16string k = Utf8ToUtf16(key);
    if (JsonValue* v = object.Find(k)) {
        if (v->Is(JsonValue::Kind::Array))
            return *v;
        object.Remove(k);
    }
    if (k.empty()) {
        detached_ = JsonValue::Array();
        return detached_;
    }
    return object.Append(k, JsonValue::Array());
}

// Getters use this too, so reading a section can add an array or an element in memory, which a
// later save writes out. With 2 elements, index 2 appends a third, while 3 or -1 give null. The
// pointer is invalidated by any change to the array.
JsonValue* KVStore::SectionObject(const SectionRef& ref)
{
    JsonValue& array = GetOrCreateArray(root_, ref.arrayName);
    if (ref.index < 0 || static_cast<size_t>(ref.index) > array.elements.size())
        return nullptr;
    if (static_cast<size_t>(ref.index) == array.elements.size())
        return &array.elements.emplace_back(JsonValue::Object());
    JsonValue& element = array.elements[ref.index];
    if (!element.Is(JsonValue::Kind::Object))
        element = JsonValue::Object();
    return &element;
}

std::string KVStore::GetSectionString(SectionRef ref, const std::string& key, const std::string& def)
{
    const JsonValue* obj = SectionObject(ref);
    return obj ? GetStringIn(*obj, key, def) : def;
}

int32_t KVStore::GetSectionInt(SectionRef ref, const std::string& key, int32_t def)
{
    const JsonValue* obj = SectionObject(ref);
    return obj ? GetIntIn(*obj, key, def) : def;
}

double KVStore::GetSectionDouble(SectionRef ref, const std::string& key, double def)
{
    const JsonValue* obj = SectionObject(ref);
    return obj ? GetDoubleIn(*obj, key, def) : def;
}

bool KVStore::GetSectionBool(SectionRef ref, const std::string& key, bool def)
{
    const JsonValue* obj = SectionObject(ref);
    return obj ? GetBoolIn(*obj, key, def) : def;
}

void KVStore::SetSectionString(SectionRef ref, const std::string& key, const std::string& value)
{
    if (JsonValue* obj = SectionObject(ref))
        SetValue(*obj, key, JsonValue::String(Utf8ToUtf16(value)));
}

void KVStore::SetSectionInt(SectionRef ref, const std::string& key, int32_t value)
{
    if (JsonValue* obj = SectionObject(ref))
        SetValue(*obj, key, IntValue(value));
}

void KVStore::SetSectionDouble(SectionRef ref, const std::string& key, double value)
{
    // Checked first so that a refused value creates no array or element.
    if (!std::isfinite(value)) {
        Log("KVStore: non-finite value for " + ref.arrayName + "/" + key + " not stored");
        return;
    }
    if (JsonValue* obj = SectionObject(ref))
        SetValue(*obj, key, JsonValue::Number(FormatDouble15(value)));
}

void KVStore::SetSectionBool(SectionRef ref, const std::string& key, bool value)
{
    SetSectionInt(std::move(ref), key, value ? 1 : 0);
}

// A match is returned as it is. Otherwise an empty object is appended in memory, and it reaches
// the file only through a later save.
KVStore::SectionRef KVStore::FindOrAddSection(const std::string& arrayName, const std::string& field,
                                              const std::string& value)
{
    const int32_t i = FindIndex(arrayName, field, value);
    if (i >= 0)
        return {arrayName, i};
    JsonValue& array = GetOrCreateArray(root_, arrayName);
    array.elements.push_back(JsonValue::Object());
    return {arrayName, static_cast<int32_t>(array.elements.size()) - 1};
}

// Compares GetStringIn text, so a numeric field 5 matches "5". Returns -1 when nothing matches or
// the array is absent.
int32_t KVStore::FindIndex(const std::string& arrayName, const std::string& field, const std::string& value) const
{
    const std::vector<std::string> texts = GetAllFieldValues(arrayName, field);
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == value)
            return static_cast<int32_t>(i);
    return -1;
}

std::vector<std::string> KVStore::GetAllFieldValues(const std::string& arrayName, const std::string& field) const
{
    std::vector<std::string> texts;
    // Non-object elements and missing fields give "", keeping positions equal to element indices;
    // so FindIndex with "" matches the first element lacking the field.
    if (const JsonValue* array = ExistingArray(arrayName))
        for (const JsonValue& element : array->elements)
            texts.push_back(element.Is(JsonValue::Kind::Object) ? GetStringIn(element, field, "") : "");
    return texts;
}

// A missing array stays missing and an out-of-range index is ignored without saving. Later
// elements shift down by one.
void KVStore::RemoveElement(const std::string& arrayName, int32_t index)
{
    JsonValue* array = root_.Find(Utf8ToUtf16(arrayName));
    if (!array || !array->Is(JsonValue::Kind::Array) || index < 0 ||
        static_cast<size_t>(index) >= array->elements.size())
        return;
    array->elements.erase(array->elements.begin() + index);
    if (autosave_)
        Save();
}

int32_t KVStore::CountElements(const std::string& arrayName) const
{
    const JsonValue* array = ExistingArray(arrayName);
    return array ? static_cast<int32_t>(array->elements.size()) : 0;
}

// Unlike RemoveElement, this creates the array in memory when it is absent. A refused or
// same-index swap does not save.
void KVStore::SwapElements(const std::string& arrayName, int32_t first, int32_t second)
{
    JsonValue& array = GetOrCreateArray(root_, arrayName);
    const auto count = static_cast<int32_t>(array.elements.size());
    if (first == second || first < 0 || second < 0 || first >= count || second >= count)
        return;
    std::swap(array.elements[first], array.elements[second]);
    if (autosave_)
        Save();
}
