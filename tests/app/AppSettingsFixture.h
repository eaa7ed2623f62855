#pragma once

#include "foundation/KVStore.h"
#include "foundation/TestTempDir.h"
#include "foundation/Translate.h"

#include <gtest/gtest.h>

#include <string>

// Points the settings file at a fresh temporary folder for the test and leaves the program
// speaking English afterwards.
class AppSettingsFixture : public testing::Test {
protected:
    AppSettingsFixture() { KVStore::DefaultFileName = dir.File("Settings.txt"); }
    ~AppSettingsFixture() override
    {
        KVStore::DefaultFileName.clear();
        SetTranslator({});
    }

    std::string SettingsText() const { return ReadFileBytes(dir.File("Settings.txt")); }

    TestTempDir dir;
};
