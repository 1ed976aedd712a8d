// A temporary folder tree for file-system tests: files with chosen times, archives made by the packer code,
// and the Windows-form names the file system expects (drive Z: is the Linux root).
#pragma once
#include "foundation/wd_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

class VfsTree
{
public:
    VfsTree()
    {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("vfs-") + (info ? info->test_suite_name() : "x") + "-" +
                           (info ? info->name() : "y") + "-" + std::to_string(counter()++) + "-" +
                           std::to_string(std::random_device{}());
        MakeRoot(leaf);
    }
    // A tree under a name of the caller's: a death test's child re-runs the test and must find the parent's tree
    // (it ends without running destructors, so a tree of its own would be left behind).
    explicit VfsTree(std::string leaf) { MakeRoot(std::move(leaf)); }
    ~VfsTree() { std::filesystem::remove_all(root_); }
    VfsTree(const VfsTree&) = delete;
    VfsTree& operator=(const VfsTree&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // The Windows form of a path below the root ("Z:\tmp\...\rel").
    std::string Win(const std::string& rel = "") const
    {
        std::string p = (rel.empty() ? root_ : root_ / rel).string();
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return "Z:" + p;
    }

    std::filesystem::path Disk(const std::string& rel) const
    {
        std::string r = rel;
        for (char& c : r)
            if (c == '\\')
                c = '/';
        return root_ / r;
    }

    // Writes a file and sets its last-write time to `seconds` after a fixed base moment.
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes, int seconds = 0)
    {
        auto path = Disk(rel);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        SetTime(rel, seconds);
    }
    void Write(const std::string& rel, const std::string& text, int seconds = 0)
    {
        Write(rel, std::vector<uint8_t>(text.begin(), text.end()), seconds);
    }
    void SetTime(const std::string& rel, int seconds)
    {
        using namespace std::chrono;
        auto when = sys_seconds(seconds_since_base() + seconds * 1s);
        std::filesystem::last_write_time(Disk(rel), file_clock::from_sys(when));
    }
    // The FILETIME of `seconds` after the base moment, as the file system sees file times.
    static uint64_t FileTime(int seconds)
    {
        return FileTimeFromUnix(int64_t(seconds_since_base().count()) + seconds, 0);
    }

    std::vector<uint8_t> Read(const std::string& rel) const
    {
        std::ifstream in(Disk(rel), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void MakeRoot(std::string leaf)
    {
        for (char& c : leaf)
            if (c == '/')
                c = '_';
        root_ = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }

    static std::chrono::seconds seconds_since_base() { return std::chrono::seconds(1600000000); }
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
};

inline std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}
