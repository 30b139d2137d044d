#pragma once

#include <optional>
#include <string>

#include "platform/Application.h"

namespace qm::platform {
class Bundle;
class Graphics;
class Platform;
}  // namespace qm::platform

namespace qm {

struct CommandLine;

// The program's entry, the same for every front end: answers what needs no window (--help,
// --version, a mistyped option), or makes the application delegate and runs the main loop.
class Launcher {
  public:
    // What the program prints and how it ends without starting the application.
    struct Answer {
        int status = 0;
        std::string standardOutput;
        std::string standardError;
    };

    // Absent when the command line asks to run the game. `program` is how it was called.
    static std::optional<Answer> answerWithoutRunning(const CommandLine& commandLine,
                                                      const platform::Bundle& bundle,
                                                      const std::string& program);

    // How this run meets one that is already going: a player's second launch joins the first;
    // automation runs and developer sessions stand alone, so several can run side by side; the
    // relaunch after an update takes over.
    static platform::InstancePolicy instancePolicy(const CommandLine& commandLine);

    // Whether to draw without GL: info.json's "Rendering" says "software" or "hardware", and
    // anything else (or nothing) leaves it to the display. Without a GPU, GL runs on the
    // processor and costs more than it saves: start-up, memory and frame rate all measured
    // better without it (bench/RESULTS.md). With a GPU the engine keeps its defaults.
    static bool softwareRendering(const std::string& setting, platform::Graphics& graphics);

    // Makes the one application delegate and runs the main loop; gives the exit status. The
    // delegate lives until the process ends, as the application object does.
    static int run(platform::Platform& platform, const CommandLine& commandLine);
};

}  // namespace qm
