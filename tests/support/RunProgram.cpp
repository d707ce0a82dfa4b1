/*
 * Runs the game binary as a child process and returns its exit code with both output streams. The
 * child sends its output to files in a fresh folder, so the parent can poll for exit without
 * draining pipes. Once the child has ended or been killed at the deadline, the parent reads the
 * files and deletes the folder.
 */
#include "tests/support/RunProgram.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

static std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ProgramResult RunPurrvale(const std::vector<std::string>& args, int timeoutSeconds, const Environment& environment) {
    static int counter = 0;
    // The counter gives each run its own folder; FreshFolder would empty one whose name came back.
    fs::path dir = FreshFolder("run" + std::to_string(counter++));
    fs::path outFile = dir / "out.txt", errFile = dir / "err.txt";
    std::vector<std::string> argv{PURRVALE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        ::setenv("PURRVALE_NO_ADS", "1", 1);
        // Applied after the defaults above and overwriting, so the caller's values win.
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        // These pointers reach into argv's strings, which must stay unchanged until execv.
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ProgramResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        // WNOHANG returns at once, which lets the loop check the deadline between sleeps.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.err = "(timed out)\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A signal maps to 128 plus its number: a run killed at the deadline by SIGKILL (9) gives 137.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    result.out = Slurp(outFile);
    // Appended, so a timeout note stays ahead of the program's own errors.
    result.err += Slurp(errFile);
    fs::remove_all(dir);
    return result;
}

} // namespace testing_support
