// festcard-bench: the open card's start-up, picture switching and memory, the
// decoder's share of the start-up, and the locked card's start-up and gate,
// as "name value" lines on stdout.
//
// Without arguments it drives the measurements: each runs in fresh processes
// of this program or of festcard-bench-locked beside it ("--child NAME"), and
// each figure is the median of their samples. It prints figures, never verdicts.

#include "children.h"
#include "measure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kProcesses = 11; // fresh processes for the other figures

using Samples = std::map<std::string, std::vector<double>>;

// What one fresh process printed, and when it was started.
struct ChildRun {
    std::int64_t startNs = 0;
    Samples samples;

    double only(const std::string& name) const
    {
        const auto found = samples.find(name);
        if (found == samples.end() || found->second.size() != 1)
            throw std::runtime_error("a child did not report " + name);
        return found->second.front();
    }
};

// Starts program with args, its stdout into a pipe, and collects its lines;
// extraEnvironment ("NAME=value") comes on top of this process's environment.
ChildRun spawn(const std::filesystem::path& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {})
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    std::vector<std::string> words { program.string() };
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> settings(extraEnvironment);
    std::vector<char*> envp;
    for (std::string& setting : settings)
        envp.push_back(setting.data());
    for (char** inherited = environ; *inherited; ++inherited)
        envp.push_back(*inherited);
    envp.push_back(nullptr);

    ChildRun run;
    pid_t pid = 0;
    run.startNs = MonotonicNs();
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
    }

    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("measurement failed: " + words.back());

    std::istringstream lines(output);
    std::string name;
    double value = 0;
    while (lines >> name >> value)
        run.samples[name].push_back(value);
    return run;
}

std::filesystem::path sibling(const char* program)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
}

// The bench's two programs: the open card's and the locked card's.
const char* const kOpen = "festcard-bench";
const char* const kLocked = "festcard-bench-locked";

ChildRun spawnChild(const char* name, const std::vector<std::string>& extraEnvironment = {}, const char* program = kOpen)
{
    return spawn(sibling(program), { "--child", name }, extraEnvironment);
}

// Every sample of name from count fresh processes of program with args.
std::vector<double> gather(const std::filesystem::path& program, const std::vector<std::string>& args, const std::string& name, int count)
{
    std::vector<double> all;
    for (int i = 0; i < count; ++i) {
        const ChildRun run = spawn(program, args);
        const auto found = run.samples.find(name);
        if (found == run.samples.end())
            throw std::runtime_error("no " + name + " from " + program.filename().string());
        all.insert(all.end(), found->second.begin(), found->second.end());
    }
    return all;
}

std::vector<double> gatherChild(const char* child, const std::string& name, int count, const char* program = kOpen)
{
    return gather(sibling(program), { "--child", child }, name, count);
}

// Start-up to the first frame of a card and of its floor, an empty window,
// and libjpeg's own decode of the eight pictures, as medians of fresh
// processes that take turns, so that the three see the same machine; and the
// resident memory of the first two. program: the card's.
struct Startup {
    double cardMs = 0, floorMs = 0, decodeMs = 0, cardKiB = 0, floorKiB = 0;

    double overLimit() const { return cardMs / (floorMs + decodeMs); }
};

// How the processes follow each other. Started back to back, each is given
// the memory the one before it has just freed. After a rest of a few seconds,
// as a card is opened on a machine that was doing something else, the kernel
// may first have to fetch it: from the host of a virtual machine that took it
// back, or by compacting memory for huge pages.
struct Pacing {
    int rounds;
    unsigned restSeconds;
};
constexpr Pacing kBackToBack { 15, 0 };
constexpr Pacing kAfterRest { 5, 3 };

Startup startup(const std::vector<std::string>& extraEnvironment, const char* decodeChild, Pacing pacing, const char* program = kOpen)
{
    std::vector<double> cardMs, floorMs, decodeMs, cardKiB, floorKiB;
    const auto run = [&](const char* child, const char* childProgram) {
        if (pacing.restSeconds > 0)
            sleep(pacing.restSeconds);
        return spawnChild(child, extraEnvironment, childProgram);
    };
    for (int i = 0; i < pacing.rounds; ++i) {
        const ChildRun card = run("first-frame", program);
        cardMs.push_back((card.only("frame_ns") - double(card.startNs)) / 1e6);
        cardKiB.push_back(card.only("rss_kib"));
        const ChildRun floor = run("floor", program);
        floorMs.push_back((floor.only("frame_ns") - double(floor.startNs)) / 1e6);
        floorKiB.push_back(floor.only("rss_kib"));
        decodeMs.push_back(run(decodeChild, kOpen).only("decode_ms"));
    }
    return { Median(cardMs), Median(floorMs), Median(decodeMs), Median(cardKiB), Median(floorKiB) };
}

// Qt's offscreen platform has one screen of 800 x 600 unless a
// configuration file says otherwise, too small for the card's window, which
// would then be scaled down to fit it and measure a smaller picture area.
// While the bench runs, the offscreen platform is given a screen of the
// size the xcb figures are taken on, in a file of the bench's own.
class OffscreenScreen {
public:
    OffscreenScreen()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (!platform || std::string_view(platform) != "offscreen")
            return;
        std::string name = (std::filesystem::temp_directory_path() / "festcard-bench-screen-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0)
            throw std::runtime_error("cannot make the offscreen platform's configuration file");
        m_path = name;
        const std::string_view config = R"({ "screens": [ { "name": "bench", "width": 1280, "height": 1024 } ] })";
        const bool written = write(fd, config.data(), config.size()) == ssize_t(config.size());
        close(fd);
        if (!written)
            throw std::runtime_error("cannot write the offscreen platform's configuration file");
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + m_path).c_str(), 1);
    }
    ~OffscreenScreen()
    {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

private:
    std::string m_path;
};

int drive()
{
    // Qt's own choice of platform, or offscreen where there is no display.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const OffscreenScreen screen;

    const Startup atOne = startup({}, "decode", kBackToBack);
    Report("first_frame_ms", atOne.cardMs);
    Report("floor_ms", atOne.floorMs);
    Report("decode_ms", atOne.decodeMs);
    Report("first_frame_over_limit", atOne.overLimit());

    const double steady = spawnChild("switch").only("switch_ms");
    const double first = Median(gatherChild("switch-first", "switch_first_ms", kProcesses));
    const double naive = spawnChild("switch-naive").only("switch_naive_ms");
    const double repaint = spawnChild("repaint").only("repaint_ms");
    Report("switch_ms", steady);
    Report("switch_first_ms", first);
    Report("switch_naive_ms", naive);
    Report("switch_speedup", naive / steady);
    Report("repaint_ms", repaint);
    Report("switch_over_repaint", steady / repaint);

    Report("rss_over_floor_mib", (atOne.cardKiB - atOne.floorKiB) / 1024);

    // The locked card against its own floor, whose password field fills
    // the font database as the card's does.
    const Startup locked = startup({}, "decode", kBackToBack, kLocked);
    Report("first_frame_locked_ms", locked.cardMs);
    Report("floor_locked_ms", locked.floorMs);
    Report("decode_locked_ms", locked.decodeMs);
    Report("first_frame_locked_over_limit", locked.overLimit());
    Report("rss_locked_over_floor_mib", (locked.cardKiB - locked.floorKiB) / 1024);
    Report("unlock_check_ms", Median(gatherChild("unlock", "unlock_check_ms", kProcesses, kLocked)));

    // The same start-up at a device pixel ratio of 2, where the picture area
    // is 1600 x 1200 device pixels, with the floor and the decoding taken at
    // that ratio.
    const Startup atTwo = startup({ "QT_SCALE_FACTOR=2" }, "decode-dpr2", kBackToBack);
    Report("first_frame_dpr2_ms", atTwo.cardMs);
    Report("floor_dpr2_ms", atTwo.floorMs);
    Report("decode_dpr2_ms", atTwo.decodeMs);
    Report("first_frame_dpr2_over_limit", atTwo.overLimit());

    // Both again, each process after a rest.
    const Startup rested = startup({}, "decode", kAfterRest);
    Report("first_frame_rested_ms", rested.cardMs);
    Report("floor_rested_ms", rested.floorMs);
    Report("decode_rested_ms", rested.decodeMs);
    Report("first_frame_rested_over_limit", rested.overLimit());
    const Startup restedAtTwo = startup({ "QT_SCALE_FACTOR=2" }, "decode-dpr2", kAfterRest);
    Report("first_frame_dpr2_rested_ms", restedAtTwo.cardMs);
    Report("first_frame_dpr2_rested_over_limit", restedAtTwo.overLimit());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 1)
        return RunChildOf(argc, argv, {
                                          { "first-frame", RunFirstFrameChild },
                                          { "floor", RunFloorChild },
                                          { "switch", RunSwitchChild },
                                          { "switch-first", RunSwitchFirstChild },
                                          { "switch-naive", RunSwitchNaiveChild },
                                          { "repaint", RunRepaintChild },
                                          { "decode", RunDecodeChild },
                                          { "decode-dpr2", RunDecodeDpr2Child },
                                      });
    try {
        return drive();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "festcard-bench: %s\n", error.what());
        return 1;
    }
}
