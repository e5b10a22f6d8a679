/*
 * Gives each test a folder of its own below the temporary folder and removes the whole tree on
 * destruction. Paths built with operator/ or Write are valid only for that time. A file object
 * declared after the fixture is destroyed before the removal.
 */
#include "tests/core/file_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"

namespace {
int gScratchCounter = 0;
}

FileScratchFolder::FileScratchFolder() {
    srand(unsigned(time(nullptr)) ^ unsigned(reinterpret_cast<uintptr_t>(this)));
    String name;
    // The counter keeps names apart within one process even when time and random part repeat.
    name.Format("ost-files-%d-%d-%d", int(time(nullptr) % 100000), rand() % 100000, ++gScratchCounter);
    path_ = JoinPath(TemporaryFolder(), name);
    EXPECT_TRUE(MakeDirectory(path_)) << path_.Text();
}

FileScratchFolder::~FileScratchFolder() {
    // Read-only leftovers must not keep the folder alive.
    EXPECT_TRUE(RemoveDirectoryTree(path_, 0)) << path_.Text() << " error " << FileLastError();
}

String FileScratchFolder::operator/(const char* name) const { return JoinPath(path_, name); }

String FileScratchFolder::Write(const char* name, const char* text) const {
    String path = *this / name;
    EXPECT_EQ(SaveFile(path, String(text)), kFileOk) << path.Text();
    return path;
}
