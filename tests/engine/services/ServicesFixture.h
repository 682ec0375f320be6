/*
 * Gives each test its own temporary directory and points the engine's static data folder and
 * preferences at it. The constructor sets the folder before reloading the preferences; the
 * destructor reloads them, clears the folder and only then deletes the directory. Because that
 * state is static, two such fixtures must not be alive at once in one process.
 */
#pragma once
// A fresh data folder per test, so preferences, start records and settings files never leak between tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"

namespace svctest {

class DataFolderTest : public ::testing::Test {
  protected:
    DataFolderTest() {
        static int counter = 0;
        // The process id separates test programs running in parallel, and the counter separates
        // tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("sliceway_services_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataFolder::Set(dir);
        engine::Preferences::Reload();
    }
    ~DataFolderTest() override {
        engine::Preferences::Reload();
        engine::DataFolder::Set({});
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::vector<std::string> Lines(const std::string& name) const {
        std::vector<std::string> lines;
        std::ifstream in(dir / name);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::filesystem::path dir;
};

}  // namespace svctest
