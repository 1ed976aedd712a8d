// What the vehicle fuzz seed writers share: an object's archived form written to
// $VANTREL_SEED_DIR/<target>/<name>.
#pragma once
#include "fixtures/memory_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// ASSERT_NE returns from this function only, so with the variable unset nothing is written and the
// calling test goes on.
inline void SaveFuzzSeed(const char* target, const std::string& name, CStreamable* object)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    MemoryArchive archive;
    archive.Writer().WriteObject(object);
    archive.Reader();
    auto folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    // The stream is a temporary: the file is closed at the end of this statement, and an older
    // seed of the same name is overwritten.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.Bytes()), archive.Size());
}
