// Runs ended from outside, in a process of their own: SIGTERM, SIGINT and
// SIGHUP end a run as "Close" does, and a run killed outright leaves the
// files of the run before it whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
// POSIX leaves it to the program to declare this. Both spawns pass it on, so the child runs with
// the test's own environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The files a point-pattern run with confidence limits and "Combine
// replicates" writes, each replaced whole or not at all.
const char* const kRunFiles[] = {"Uni_confidence.dat", "Bi_confidence.dat", "temp_indO.dat",
                                 "VB_trees_clustered.rep"};

// `pause` is either empty or a whole command line with its own newline. It goes in before the
// click on ButtonStart, so the pause is set before the run begins.
std::string Script(int simulations, const std::string& pause) {
    std::ostringstream s;
    s << "real-exit\n"
         "choose FileListBox1 trees_clustered.dat\n"
         "click CheckBoxConfidence\n"
         "click CheckBoxCombineReplicates\n"
      << "type EditAnzRep " << simulations << "\n"
      << pause << "click ButtonStart\n";
    return s.str();
}

// Handles one child at a time: a start method sets pid_, a wait method polls that child, and
// Finish reaps it and sets pid_ back to 0. Call Finish before the next start, or the earlier
// child's pid is lost.
class InterruptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("tessavo_interrupted_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat", dir_ / "trees_clustered.dat");
    }
    void TearDown() override {
        // pid_ is still set when a test returns early, before Finish. The child is killed and
        // reaped first so that it cannot write into the folder while it is being removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }

    // Starts the scenario runner on `script` in the folder; its log goes to log.txt.
    void Start(const std::string& script) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the child can open it.
        std::ofstream(dir_ / "script.txt") << script;
        const std::string scriptPath = (dir_ / "script.txt").string(), work = dir_.string(),
                          out = (dir_ / "log.txt").string();
        std::string bin = TESSAVO_SCENARIO_BIN;
        // argv wants pointers to non-const char, but posix_spawn does not change the strings, so
        // the casts only satisfy the type.
        char* argv[] = {bin.data(), const_cast<char*>(scriptPath.c_str()), const_cast<char*>(work.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn returns the error number itself instead of setting errno; 0 means the child
        // was started.
        ASSERT_EQ(posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Starts the program itself in the folder, as a user does.
    void StartProgram() {
        std::string bin = TESSAVO_PROGRAM_BIN;
        const std::string out = (dir_ / "log.txt").string();
        char* argv[] = {bin.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The program gets no folder argument, unlike the scenario runner, so its working
        // directory is set in the child; the test's own stays as it is.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Waits until the program catches the three signals.
    void WaitUntilSignalsAreCaught() {
        const auto until = std::chrono::steady_clock::now() + 120s;
        for (;;) {
            // Opened anew on each turn, to read the current state. If the line can't be found,
            // `caught` stays 0 and the loop goes on.
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            unsigned long long caught = 0;
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
            // SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGTERM (15), SIGINT
            // (2) and SIGHUP (1) give 0x4000 | 0x2 | 0x1 = 0x4003, and all three bits must be set.
            const unsigned long long wanted = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
            if ((caught & wanted) == wanted) return;
            // With WNOHANG, waitpid returns 0 while the child still runs, so an early end is
            // reported at once and not after the full two minutes.
            ASSERT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended at its start:\n" << Log();
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the signals are not caught";
            std::this_thread::sleep_for(10ms);
        }
    }
    // Waits until the run is paused in its simulations.
    void WaitUntilPaused() {
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (!fs::exists(dir_ / "paused.txt")) {
            ASSERT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended before the pause:\n" << Log();
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "no pause:\n" << Log();
            std::this_thread::sleep_for(10ms);
        }
    }
    // The status of the program's end (killed after two minutes).
    int Finish() {
        const auto until = std::chrono::steady_clock::now() + 120s;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                // The ASSERT macros need a void function; this one returns a status, so it records
                // the failure and goes on.
                ADD_FAILURE() << "the program did not end:\n" << Log();
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        // The system may reuse a reaped pid, so TearDown must not signal it.
        pid_ = 0;
        return status;
    }
    // A whole run to its end.
    void RunToTheEnd(int simulations) {
        Start(Script(simulations, ""));
        const int status = Finish();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    }

    // A missing file reads as an empty string, which is why the tests check for empty text. Binary
    // mode keeps the comparison exact to the byte.
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Log() const { return Read("log.txt"); }
    std::map<std::string, std::string> RunFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : kRunFiles) files[name] = Read(name);
        return files;
    }
    // The new files that a run had not yet renamed.
    std::vector<std::string> PartFiles() const {
        std::vector<std::string> parts;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name[0] == '.' && name.find(".part") != std::string::npos) parts.push_back(name);
        }
        return parts;
    }

    // Each confidence file holds the simulations run and their settings
    // block, whose count names them.
    void ExpectCompleteConfidenceFiles(int most) {
        for (const char* name : {"Uni_confidence.dat", "Bi_confidence.dat"}) {
            SCOPED_TRACE(name);
            std::istringstream in(Read(name));
            std::vector<std::string> lines;
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            std::size_t curves = 0;
            while (1 + curves < lines.size() && !lines[1 + curves].empty()) ++curves;
            EXPECT_GE(curves, 1u);
            EXPECT_LT(curves, static_cast<std::size_t>(most));
            // Guards the two indexes below: a file cut short fails here instead of being read past
            // its end.
            ASSERT_GT(lines.size(), curves + 4);
            EXPECT_EQ(lines[curves + 3], "Pointpattern analysis of file trees_clustered.dat");
            std::ostringstream used;
            used << "with" << std::setw(4) << curves << " replicates";
            EXPECT_NE(lines[curves + 4].find(used.str()), std::string::npos) << lines[curves + 4];
        }
    }

    fs::path dir_;
    pid_t pid_ = 0;
};

TEST_F(InterruptedRun, SignalsEndTheRunAsCloseDoesWithCompleteFilesAndExitCodeZero) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The rounds share one folder. A paused.txt left from the last signal would make
        // WaitUntilPaused return before the new run has paused.
        fs::remove(dir_ / "paused.txt");
        Start(Script(99, "pause-at-turn 20 paused.txt\n"));
        WaitUntilPaused();
        ASSERT_EQ(::kill(pid_, signal), 0);
        const int status = Finish();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself\n" << Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
        ExpectCompleteConfidenceFiles(99);
        for (const auto& [name, text] : RunFiles()) EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(PartFiles(), std::vector<std::string>{});
    }
}

TEST_F(InterruptedRun, SignalsEndAnIdleProgramAsCloseDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        StartProgram();
        WaitUntilSignalsAreCaught();
        ASSERT_EQ(::kill(pid_, signal), 0);
        const int status = Finish();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself\n" << Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
    }
}

TEST_F(InterruptedRun, AKilledRunLeavesTheFilesOfTheRunBeforeItWhole) {
    RunToTheEnd(19);
    const auto before = RunFiles();
    // Empty texts would make the later comparison pass even if no file had been written.
    for (const auto& [name, text] : before) ASSERT_FALSE(text.empty()) << name;

    Start(Script(99, "pause-at-turn 20 paused.txt\n"));
    WaitUntilPaused();
    // SIGKILL can't be caught, so the program gets no chance to finish or tidy its files.
    ASSERT_EQ(::kill(pid_, SIGKILL), 0);
    const int status = Finish();
    ASSERT_TRUE(WIFSIGNALED(status));
    // A plain truth check keeps the full text of both files out of the failure message.
    for (const auto& [name, text] : RunFiles())
        EXPECT_TRUE(text == before.at(name)) << "the killed run replaced " << name;
    // Shows that the kill came while new files were being written; without them, unchanged old
    // files would prove little.
    EXPECT_FALSE(PartFiles().empty()) << "the killed run's new files are left";

    // The next run clears what the killed run left and replaces the files.
    RunToTheEnd(29);
    EXPECT_EQ(PartFiles(), std::vector<std::string>{});
    // 29 simulations against the first run's 19, so files that were really replaced differ from
    // `before`.
    EXPECT_NE(RunFiles(), before);
    ExpectCompleteConfidenceFiles(30);
}

}  // namespace
