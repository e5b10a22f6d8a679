// The built installer stub loaded as a data file, so that its resources can
// be read the way the system reads them, without running it.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

class StubModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = LoadLibraryExA(OST_STUB_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(module_, nullptr) << "cannot load " << OST_STUB_PATH << ": " << GetLastError(); }

    // The bytes of one resource; empty when it is missing.
    static std::string Resource(const char* name, const char* type, WORD language = 0) {
        HRSRC found = language ? FindResourceExA(module_, type, name, language) : FindResourceA(module_, name, type);
        if (!found) return std::string();
        HGLOBAL loaded = LoadResource(module_, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes) return std::string();
        return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
    }

    static HMODULE module_;
};

inline HMODULE StubModule::module_ = nullptr;
