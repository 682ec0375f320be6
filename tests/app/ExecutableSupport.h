// Runs the real executable from a test and reads what it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/DataFolder.h"

namespace exe_test {

// Runs the game named by the SLICEWAY_EXE environment variable through a shell and returns its
// exit code with its merged output. A test makes a folder with TempDir, puts input there with
// WriteText, calls RunGame and reads results with ReadAll or SavedInt. TempDir empties an existing
// folder of the same name, so call it once per scenario.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

inline RunResult RunGame(const std::string& args) {
    const char* exe = std::getenv("SLICEWAY_EXE");
    EXPECT_NE(exe, nullptr);
    std::string cmd = std::string(exe) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int status = pclose(p);
    // A run that did not exit normally gives -1, which no real exit code equals.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("sliceway_test_" + std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline std::string ReadAll(const std::filesystem::path& p) {
    return engine::ReadFile(p).value_or("");
}

inline int SavedInt(const std::string& dataDir, const std::string& field) {
    std::string text = ReadAll(std::filesystem::path(dataDir) / "Sliceway.dat");
    auto pos = text.find("\"" + field + "\":");
    // The 3 steps over two quotes and the colon. A missing field gives -1, a value that is not a
    // number 0.
    return pos == std::string::npos ? -1 : std::atoi(text.c_str() + pos + field.size() + 3);
}

inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

inline void WriteText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

}  // namespace exe_test
