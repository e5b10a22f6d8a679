// The generic settings store: a tree of levels holding named values, walked
// by relative paths whose names are separated by the store's separator. In
// write mode a store creates missing levels and writes values; otherwise it
// only opens levels and reads values, so one routine can both save and load
// a set of settings. The registry key object is one such store.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

class SettingsStore {
public:
    explicit SettingsStore(char separator) : separator_(separator), writeMode_(false) {}
    virtual ~SettingsStore() {}

    char Separator() const { return separator_; }
    bool IsWriteMode() const { return writeMode_; }
    void SetWriteMode(bool writeMode) { writeMode_ = writeMode; }

    // Opens every name of a relative path as a level of its own, each
    // pushed onto the one before. An empty path, or one that begins with
    // the separator, fails. When a level fails, the levels this call opened
    // are closed again. Returns the number of levels opened, 0 on failure.
    int32_t OpenLevels(const char* path);
    // Closes n levels.
    void CloseLevels(int32_t n);

    // One level below the current one: created when missing in write mode,
    // only opened otherwise.
    virtual bool OpenLevel(const char* name) = 0;
    // Returns to the level before the last OpenLevel.
    virtual void CloseLevel() = 0;

    // Write mode: stores the value. Otherwise reads it into `value`, which
    // keeps what it held (the default) when the value can't be read.
    // Returns whether the value was stored or read.
    virtual bool ExchangeText(const char* name, String& value) = 0;
    virtual bool ExchangeInt(const char* name, int32_t& value) = 0;

private:
    char separator_;
    bool writeMode_;
};
