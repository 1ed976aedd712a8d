// play.sh's help is its header comment: every line it prints is one of those comment lines, and none of the script.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace play_script_test {

// Collects the script's leading comment lines into a set, runs the script with --help, and looks
// up each printed line in that set.
TEST(PlayScript, HelpPrintsTheHeaderCommentAlone)
{
    const std::string script = std::string(VANTREL_SOURCE_DIR) + "/play.sh";
    std::set<std::string> header;
    {
        std::ifstream in(script);
        std::string line;
        std::getline(in, line); // the interpreter line
        // "# text" is stored as "text" and a bare "#" as an empty string, so blank help lines
        // match too.
        while (std::getline(in, line) && line.rfind('#', 0) == 0)
            header.insert(line.size() > 1 && line[1] == ' ' ? line.substr(2) : line.substr(1));
    }
    ASSERT_GT(header.size(), 5u);

    // Stderr is joined in, so a shell error message also fails as a non-header line.
    std::FILE* pipe = popen(("bash " + script + " --help 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    std::istringstream lines(output);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(header.count(line)) << "not a header line: " << line;
    }
    // The set keeps repeated lines, such as blank ones, once while count takes each, so the two
    // need not be equal.
    EXPECT_GE(count, header.size());
    EXPECT_NE(output.find("./play.sh --smoke"), std::string::npos) << output;
    EXPECT_NE(output.find("xvfb-run"), std::string::npos) << "it says how a headless run is made";
}

} // namespace play_script_test
