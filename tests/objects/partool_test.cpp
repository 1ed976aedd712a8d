/*
 * Runs the built command-line tools as child processes and checks their exit codes, their printed
 * text and the files they leave. What partool writes is loaded again through CParDatabase, so the
 * tool and the loader must agree on the format. The last test chains two tools: datakit makes a
 * source and a database, partool compiles that source again, and the two databases must match byte
 * for byte.
 */
#include "fixtures/par_fixture.h"
#include "objects/record_types.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace partool_test {

// Runs a tool from <build>/tools with a shell command; answers its exit status and what it printed.
int RunTool(const char* tool, const std::string& arguments, std::string& output)
{
    // The running test's own path locates the build folder: the first parent_path drops the
    // program name, the second its directory. The test program must therefore sit exactly one
    // folder below the build folder.
    const std::string binary =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/tools/" + tool;
    // Error output is joined to normal output, so the caller sees diagnostics as well. The shell
    // splits the arguments at spaces, so the paths passed in must not contain any.
    std::string command = binary + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    output.clear();
    // Reading to the end before pclose keeps a tool with much to print from blocking on a full
    // pipe.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    // A tool ended by a signal gives -1, the same as one that could not be started, so neither can
    // pass for a real exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunPartool(const std::string& arguments, std::string& output)
{
    return RunTool("partool", arguments, output);
}

// A file that cannot be opened gives an empty vector and no error, so a caller that compares two
// files must first check that one is not empty.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Partool, CompilesASourceTheLoaderTakesAndReportsLines)
{
    // The process id in the name keeps test runs at the same time out of each other's folders.
    auto dir = std::filesystem::temp_directory_path() / ("vantrel_partool_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream(dir / "db.txt") << TestParSource();
    std::ofstream(dir / "bad.txt") << "class 0 1\nrecord \"A\"\nword oops\n";
    std::string output;

    EXPECT_EQ(RunPartool("--help", output), 0);
    EXPECT_NE(output.find("usage: partool"), std::string::npos);

    ASSERT_EQ(RunPartool((dir / "db.txt").string() + " -o " + (dir / "out.par").string(), output), 0) << output;
    std::ifstream in(dir / "out.par", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CParDatabase db;
    ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(db.SaveBytes(), bytes);

    // Exit codes differ by cause: 1 for a source with errors, 2 for a call without arguments.
    EXPECT_EQ(RunPartool((dir / "bad.txt").string() + " -o " + (dir / "bad.par").string(), output), 1);
    EXPECT_NE(output.find("bad.txt:3: \"oops\" is neither a number"), std::string::npos) << output;
    // A failed compile must leave no output file that could be taken for a finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.par"));
    EXPECT_EQ(RunPartool("", output), 2);
    std::filesystem::remove_all(dir);
}

// A source with a record of every class layout and every named record type, using numbers, class names,
// texts and empty texts, compiles without a complaint and loads as the game loads it.
TEST(Partool, EveryRecordKindCompilesAndLoads)
{
    auto dir = std::filesystem::temp_directory_path() / ("vantrel_partool_every_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "every.txt") << AllRecordKindsParSource();
    std::string output;
    ASSERT_EQ(RunPartool((dir / "every.txt").string() + " -o " + (dir / "every.par").string(), output), 0) << output;
    EXPECT_EQ(output, "") << "no warnings";
    std::ifstream in(dir / "every.par", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are in memory by now, so the folder goes before the checks below can end the test
    // early.
    std::filesystem::remove_all(dir);

    CParDatabase db;
    std::string error;
    ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(db.SaveBytes(), bytes);
    // Loading bytes does not index the names, and the FindId calls below depend on the index.
    ASSERT_TRUE(db.BuildNameIndex());
    RecordTypeProblems problems;
    EXPECT_TRUE(CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), false, &problems));
    EXPECT_TRUE(problems.faults.empty() && problems.warnings.empty());
    EXPECT_TRUE(db.FindSpecialLinks(&error)) << error;

    int references = 0;
    for (const RecordLayout& layout : BuiltInRecordLayouts()) {
        // The fixture names its records "every" plus the layout's name. If one is missing, FindId
        // gives -1 and GetRecord null, which the next line reports.
        const CTypeRecord* record = db.GetRecord(db.FindId((std::string("every") + layout.name).c_str()));
        ASSERT_NE(record, nullptr) << layout.name;
        // Layout sizes are in bytes and a field takes 4, so the record must fill its layout
        // exactly.
        EXPECT_EQ(uint32_t(record->FieldCount()), layout.size / 4) << layout.name;
        // Named layouts have no class number in word 0, so the checks below do not apply to them.
        if (layout.named)
            continue;
        EXPECT_EQ(uint32_t(record->Word(0)), layout.key) << layout.name;
        for (const RecordReference& ref : BuiltInRecordReferences()) {
            // A reference declared for a base class holds for the classes derived from it too, so
            // it is checked on each of them.
            if (ref.named || !IsKindOf(layout.key, ref.key))
                continue;
            EXPECT_STREQ(record->GetText(int(ref.textOffset / 4)), "Tank") << layout.name;
            EXPECT_EQ(record->Word(int(ref.idOffset / 4)), db.FindId("Tank")) << layout.name << " " << ref.idOffset;
            // Counted only on the class that declares it; otherwise inherited references would be
            // counted again for each derived class.
            if (ref.key == layout.key)
                ++references;
        }
    }
    EXPECT_EQ(references, 51) << "every class reference pair was resolved once on its own class";
    const CTypeRecord* link = db.GetRecord(db.FindId("EveryCSpecialUpdateLinkData"));
    EXPECT_EQ(link->Word(1), db.FindId("Copter"));
}

// The sample data's database comes with the text it was compiled from: partool makes the same bytes of it, and
// the source stays loose beside the archive the database is packed into.
TEST(Partool, CompilesTheSourceDatakitLeavesIntoTheSameDatabase)
{
    TempFolder data;
    std::string output;
    ASSERT_EQ(RunTool("datakit", "--only parameters " + data.path(), output), 0) << output;
    const std::string source = data / "Parameters/VANTREL.txt";
    ASSERT_TRUE(std::filesystem::exists(source)) << output;
    ASSERT_EQ(RunPartool(source + " -o " + (data / "again.par"), output), 0) << output;
    EXPECT_EQ(output, "") << "no warnings";
    const std::vector<uint8_t> made = FileBytes(data / "again.par");
    ASSERT_FALSE(made.empty());
    // Compared as a plain condition, so a mismatch does not print both files in full.
    EXPECT_TRUE(made == FileBytes(data / "Parameters/VANTREL.par"));

    // Packing removes the loose database, so it can only come after the comparison above.
    ASSERT_EQ(RunTool("datakit", "--only archives " + data.path(), output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(data / "Parameters.wd"));
    EXPECT_FALSE(std::filesystem::exists(data / "Parameters/VANTREL.par")) << "packed";
    EXPECT_TRUE(std::filesystem::exists(source)) << "left loose for people and partool";
}

} // namespace
