#pragma once

#include "Json.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings store: one JSON object in a file beside the executable ("Settings.txt").
// Not a singleton and no cache: each use opens a store, which reads the whole file, reads
// or writes a few keys and is dropped. With autosave every setter rewrites the file; a
// caller that changes several values opens its store without autosave and saves once.
//
// Keys are flat (a dot is an ordinary character) and compared exactly. Getters never change
// the tree or the file and fall back to their defaults, except that an integer or boolean
// read of a number that is not a 32-bit integer raises Exception
// "'<literal>' is not a valid integer value".
//
// A missing or empty file, bytes that are not UTF-8, text that is not JSON and a top-level
// value that is not an object read as an empty object. A file that exists but cannot be
// opened raises Exception out of the constructor.
//
// Saving writes a temporary file of a name of its own beside the settings file, flushes it
// to disk and renames it over the old one, so a failed save leaves the old file whole and no
// leftover or second store can block it. Through a symbolic link the link's target is
// replaced and the link stays. A file that could not be read is first kept aside beside the
// real file as "<name>.bad", or when that cannot be written under the next free name
// "<name>.bad.1", "<name>.bad.2", ... (a copy already holding the same bytes counts). A failed
// save is logged, never raised.
class KVStore {
public:
    // An object element of a top-level array, by position.
    struct SectionRef {
        std::string arrayName;
        int32_t index = 0;
    };

    // The file name the one-argument constructor opens; start-up sets it to "Settings.txt".
    static inline std::string DefaultFileName;

    explicit KVStore(bool autosave);
    // fileName is joined to the program folder (an absolute name stands as it is).
    KVStore(const std::string& fileName, bool autosave);

    void Save();

    std::string GetString(const std::string& key, const std::string& def) const;
    int32_t GetInt(const std::string& key, int32_t def) const;
    double GetDouble(const std::string& key, double def) const;
    bool GetBool(const std::string& key, bool def) const;

    // Each removes the key's first member and appends the new one last; an empty key
    // appends nothing. A non-finite double is refused (logged; the old value stays).
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int32_t value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);

    bool Has(const std::string& key) const;
    bool IsString(const std::string& key) const; // a string or a number
    bool IsInt(const std::string& key) const;    // a number (as are IsDouble and IsBool)
    bool IsDouble(const std::string& key) const;
    bool IsBool(const std::string& key) const;
    void RemoveKey(const std::string& key);

    // One-key operations, each on a store of its own on DefaultFileName with autosave.
    static std::string LoadString(const std::string& key, const std::string& def);
    static int32_t LoadInt(const std::string& key, int32_t def);
    static double LoadDouble(const std::string& key, double def);
    static bool LoadBool(const std::string& key, bool def);
    static void StoreString(const std::string& key, const std::string& value);
    static void StoreInt(const std::string& key, int32_t value);
    static void StoreDouble(const std::string& key, double value);
    static void StoreBool(const std::string& key, bool value);

    // Sections. Any section access turns a missing or non-array member into an empty array
    // (in memory), an index equal to the count appends an empty object, and an element that
    // is not an object becomes one; an index outside 0..count designates nothing.
    std::string GetSectionString(SectionRef ref, const std::string& key, const std::string& def);
    int32_t GetSectionInt(SectionRef ref, const std::string& key, int32_t def);
    double GetSectionDouble(SectionRef ref, const std::string& key, double def);
    bool GetSectionBool(SectionRef ref, const std::string& key, bool def);
    void SetSectionString(SectionRef ref, const std::string& key, const std::string& value);
    void SetSectionInt(SectionRef ref, const std::string& key, int32_t value);
    void SetSectionDouble(SectionRef ref, const std::string& key, double value);
    void SetSectionBool(SectionRef ref, const std::string& key, bool value);

    // The first object element whose string field equals value exactly, or a new empty
    // object appended (never saved here).
    SectionRef FindOrAddSection(const std::string& arrayName, const std::string& field, const std::string& value);
    int32_t FindIndex(const std::string& arrayName, const std::string& field, const std::string& value) const;
    // The field's text for every element in order ("" where there is none).
    std::vector<std::string> GetAllFieldValues(const std::string& arrayName, const std::string& field) const;
    void RemoveElement(const std::string& arrayName, int32_t index);
    int32_t CountElements(const std::string& arrayName) const;
    void SwapElements(const std::string& arrayName, int32_t first, int32_t second);

private:
    void Load();
    void SetValue(JsonValue& object, const std::string& key, JsonValue value);
    const JsonValue* ExistingArray(const std::string& arrayName) const;
    JsonValue& GetOrCreateArray(JsonValue& object, const std::string& key);
    JsonValue* SectionObject(const SectionRef& ref);
    bool KeepUnreadableAside();

    std::string path_;
    JsonValue root_ = JsonValue::Object();
    bool autosave_;
    // The bytes of a file that could not be read, kept aside before the first save.
    std::string unreadable_;
    // Holds the array made for an empty array name, which belongs to no member.
    JsonValue detached_;
};
