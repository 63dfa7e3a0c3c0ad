/*
 * Gives each test its own working directory, so relative file names used by the test and the code
 * it runs resolve there.
 */
#pragma once
// Runs a test inside a fresh temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        // The process id keeps parallel test processes apart, as in
        // tessavo_EmptyPatternsAndCountFiles_4242.
        dir_ = std::filesystem::temp_directory_path() /
               ("tessavo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // Clears what a run that never reached TearDown may have left under the same name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Step out first, so the process is not left in a deleted working directory.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    static std::string ReadFile(const std::string& name) {
        std::ifstream in(name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir_, old_;
};
