// The game's text key/value map behind profiles, saved games and scene object states, kept in
// one checksummed file: the XOR of the 32-bit words after it, an entry count, then per entry a
// key length byte, a value length byte, the key and the value, in ascending key order.
// Empty, zero and false values are never stored, so a missing key reads as "", 0 or false.
#pragma once

#include <map>
#include <string>

class KeyValueStore {
public:
    // An empty store, then Load(path) with its result ignored: a missing or damaged file gives
    // an empty store. A null path gives an empty store.
    explicit KeyValueStore(const char* path = nullptr);
    ~KeyValueStore();

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Replaces the contents with the file's entries. False for a null path (contents kept),
    // and for a file that cannot be read, fails its checksum or whose count or lengths do not
    // match its size (the store is left empty then). A zero-byte file is an empty store.
    bool Load(const char* path);
    // Why the last Load failed ("" after a successful one): for the log and for the name a
    // damaged file is kept aside under.
    const std::string& LoadError() const { return mLoadError; }
    // Writes the whole store to a temporary file beside the path and renames it over the old
    // one, so a failed or interrupted save leaves the old file as it was. False for a null
    // path or when anything fails. Folders are not created.
    bool Save(const char* path, std::string* error = nullptr) const;

    // The stored value, "" for a null or absent key; valid until that entry changes or the
    // store goes.
    const char* GetString(const char* key) const;
    // The value read like atoi.
    int GetInt(const char* key) const;
    // GetInt / 1000.
    float GetFloat(const char* key) const;
    // GetInt > 0.
    bool GetBool(const char* key) const;

    // Nothing for a null key or a null or empty value; an empty value does not remove an entry.
    void SetString(const char* key, const char* value);
    // Nothing for 0.
    void SetInt(const char* key, int n);
    // Stored as x * 1000 truncated toward zero; nothing when that is 0.
    void SetFloat(const char* key, float x);
    // "1" for true, nothing for false.
    void SetBool(const char* key, bool b);
    // The entry goes, so the key reads as "", 0 or false; nothing for a null or absent key.
    void Remove(const char* key);

    // "%s_%d" and "%s_%d_%d" into the store's one scratch key buffer, which each call overwrites.
    char* IndexedKey(const char* name, int n);
    char* IndexedKey2(const char* name, int a, int b);

    // The longest key or value the file's length bytes can hold; longer texts are saved cut
    // to this length.
    static const size_t kMaxTextLength = 255;

private:
    // std::string orders by unsigned bytes, a prefix before longer keys: the file's order.
    std::map<std::string, std::string> mEntries;
    char mKeyBuffer[128];
    std::string mLoadError;
};
