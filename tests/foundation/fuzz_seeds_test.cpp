// Writes the seed corpora of the file-format fuzz targets. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_foundation --gtest_also_run_disabled_tests
//   --gtest_filter='FuzzSeeds.*'
#include "foundation/guid_text.h"
#include "foundation/wd_archive.h"
#include "foundation/zlib_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz_seeds_test {

// Builds small valid and damaged inputs for three fuzz targets and writes each one as a file in a
// folder named after its target. The tests put bytes together by hand or with the program's
// encoders, then hand them to Save, which reads the root folder from VANTREL_SEED_DIR on each call
// and creates missing folders. Without that variable the assertion ends only Save, not the calling
// test, so each later call reports the failure again. Truncated seeds are made by cutting bytes
// off the end of good ones.
void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    auto folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Flags and fields are set separately, so a caller must keep them in step. In the calls here 0x08
// goes with a title, 0x10 with a tag, 0x20 with the guid and 0x40 with a link; 0x38 therefore
// comes with the first three.
std::vector<uint8_t> Header(uint8_t flags, const std::string& title, uint32_t tag, bool guid, const std::string& link)
{
    DataFileHeader h;
    h.flags = flags;
    h.title = title;
    h.tag = tag;
    if (guid)
        h.guid = StringToGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    h.link = link;
    return EncodeDataFileHeader(h);
}

std::vector<uint8_t> Zip(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    ZlibCompressBlock(in.data(), in.size(), out);
    return out;
}

TEST(FuzzSeeds, DISABLED_DataFileHeader)
{
    // Two zlib blocks back to back: the header is compressed by itself and the data follows as a
    // block of its own.
    auto saveA = Zip(Header(0x39, "Save A", kTagSavedGame, true, ""));
    auto data = Zip({1, 2, 3, 4, 5});
    saveA.insert(saveA.end(), data.begin(), data.end());
    Save("data_file_header", "compressed_save", saveA);
    Save("data_file_header", "plain_title_tag", Header(0x18, "Level", kTagLevel, false, ""));
    Save("data_file_header", "guid_only", Header(0x20, "", 0, true, ""));
    Save("data_file_header", "link", Header(0x40, "", 0, false, ">0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
    auto cut = Header(0x38, "Truncated", kTagMission, true, "");
    cut.resize(cut.size() - 5);
    Save("data_file_header", "truncated", cut);
    // Compressed like the first seed, but its flags 0x10 lack the 0x01 that is part of 0x39 there.
    Save("data_file_header", "compressed_bit_clear", Zip(Header(0x10, "", kTagArchive, false, "")));
    // The 36 characters of the guid that Header uses, with no header around them and no
    // terminating zero.
    Save("data_file_header", "guid_text",
         std::vector<uint8_t>({'0', 'a', '1', 'b', '2', 'c', '3', 'd', '-', '4', 'e', '5',
                               'f', '-', '6', '0', '7', '1', '-', '8', '2', '9', '3', '-',
                               'a', '4', 'b', '5', 'c', '6', 'd', '7', 'e', '8', 'f', '9'}));
}

TEST(FuzzSeeds, DISABLED_WdDirectory)
{
    for (bool compressed : {false, true}) {
        CWdArchiveBuilder b;
        b.SetTime(133000000000000000ull);
        b.SetCompressed(compressed);
        b.SetTitle("Seed");
        CWdArchiveBuilder::MemberOptions zip;
        zip.compress = compressed;
        b.AddFile("Textures\\a.tex", {'a', 'b', 'c'}, zip);
        // This member is a data file header with a guid plus one byte of contents. The alias link
        // below names the same guid, while b.tex links by path.
        auto withGuid = Header(0x30, "", kTagLevel, true, "");
        withGuid.push_back('L');
        b.AddFile("Levels\\one.lnd", withGuid, {});
        b.AddLink("Levels\\alias.lnd", ">0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
        b.AddLink("Textures\\b.tex", "Textures\\a.tex");
        auto image = b.Build();
        Save("wd_directory", compressed ? "compressed.wd" : "plain.wd", image);
        // Cut only after the whole image is saved, since both seeds come from the same buffer.
        image.resize(image.size() - 9);
        Save("wd_directory", compressed ? "compressed_cut.wd" : "plain_cut.wd", image);
    }
    CWdArchiveBuilder empty;
    Save("wd_directory", "empty.wd", empty.Build());
    Save("wd_directory", "bare_directory", EncodeWdDirectory({7, {{"x", 0, 0, 1, 0, "", 0, {}, ""}}}));
}

} // namespace

namespace fuzz_seeds_test {

// References as the archive writes them: id, class id and fields the first time, the id alone later.
TEST(FuzzSeeds, DISABLED_ArchiveReadObject)
{
    const uint32_t node = 0x7E000001, leaf = 0x7E000002;
    // Writes the low byte first whatever the host's byte order: 0x7E000001 becomes 01 00 00 7E.
    auto words = [](std::initializer_list<uint32_t> list) {
        std::vector<uint8_t> out;
        for (uint32_t w : list)
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(w >> (8 * i)));
        return out;
    };
    // The body is taken by value, so graph stays unchanged for the seeds that use it again.
    auto with = [](uint8_t control, std::vector<uint8_t> body) {
        body.insert(body.begin(), control);
        return body;
    };
    // node 1 -> node 2 (-> node 1, none), leaf 3 twice
    auto graph = words({1, node, 11, 2, node, 22, 1, 0, 0, 3, leaf, 33, 3});
    // In graph the 1 after 22 is node 2 pointing back at node 1, and the last 3 repeats the leaf
    // by its id alone.
    Save("archive_read_object", "cycle", with(0, graph));
    Save("archive_read_object", "cycle_compressed", with(1, Zip(graph)));
    Save("archive_read_object", "leaf_first", with(2, words({5, leaf, 7, 5, 0})));
    Save("archive_read_object", "unknown_class", with(0, words({1, 0x12345678, 0, 2, node, 1, 0, 0})));
    Save("archive_read_object", "wrong_kind", with(2, words({1, node, 1, 0, 0})));
    // The closing 2 refers again to the leaf whose field is 0xDEADBEEF.
    Save("archive_read_object", "failing_leaf", with(0, words({1, node, 4, 2, leaf, 0xDEADBEEF, 0, 2})));
    auto cut = graph;
    // The 13 words make 52 bytes and 43 remain, so the data ends three bytes into the leaf's class
    // id.
    cut.resize(cut.size() - 9);
    Save("archive_read_object", "truncated", with(0, cut));
}

} // namespace
