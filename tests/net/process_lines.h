// Reading what the machines of the process tests said: one line an event, the state hash of a tick as
// "H <tick> <hash>".
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace process_lines {

// Polls the condition until it holds or the time is up; whether it held.
inline bool WaitFor(const std::function<bool()>& condition, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lines that start with the prefix, without it.
inline std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// tick -> hash.
inline std::map<int, std::string> Hashes(const std::string& text)
{
    std::map<int, std::string> out;
    for (const std::string& line : Lines(text, "H ")) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            out[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }
    return out;
}

// What a machine said besides hashes and commands, and its last hash: what a failure needs.
inline std::string Events(const std::string& text)
{
    std::string out, last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("H ", 0) == 0)
            last = line;
        else if (line.rfind("X ", 0) != 0 && line.rfind("Q ", 0) != 0)
            out += line + "\n";
    }
    return out + last + "\n";
}

// Every tick that two machines both played has one hash.
inline void ExpectEqualHashes(const std::vector<std::string>& outputs, int ticks)
{
    const std::map<int, std::string> first = Hashes(outputs[0]);
    for (size_t i = 1; i < outputs.size(); ++i) {
        const std::map<int, std::string> other = Hashes(outputs[i]);
        EXPECT_GE(other.size(), size_t(ticks)) << "machine " << i << "\n" << Events(outputs[i]);
        int compared = 0;
        for (const auto& [tick, hash] : other) {
            auto it = first.find(tick);
            if (it == first.end())
                continue;
            ++compared;
            ASSERT_EQ(hash, it->second) << "machine " << i << " tick " << tick;
        }
        EXPECT_GE(compared, ticks);
    }
}

} // namespace process_lines
