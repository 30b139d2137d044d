#include "app/Launcher.h"

#include <memory>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "common/Diagnostics.h"
#include "common/LaunchOptions.h"
#include "common/Texts.h"
#include "platform/Platform.h"

namespace qm {

std::optional<Launcher::Answer> Launcher::answerWithoutRunning(const CommandLine& commandLine,
                                                               const platform::Bundle& bundle,
                                                               const std::string& program) {
    switch (commandLine.request) {
        case CommandLine::Request::Run:
            return std::nullopt;
        case CommandLine::Request::Help:
            return Answer{CommandLine::exitSuccess,
                          CommandLine::usage(program, bundle.listing().summary()),
                          {}};
        case CommandLine::Request::Version:
            return Answer{CommandLine::exitSuccess,
                          bundle.infoDictionary().displayVersion() + " (" +
                              bundle.infoDictionary().buildVersion() + ")\n",
                          {}};
        case CommandLine::Request::UsageError:
            break;
    }
    // A mistake is a diagnostic like any other, under the program's one prefix; the way to help
    // names the program as it was called.
    return Answer{CommandLine::exitUsage,
                  {},
                  Diagnostics::line(commandLine.error) +
                      Texts::fill(tr("Try '%s --help'."), {program}) + "\n"};
}

platform::InstancePolicy Launcher::instancePolicy(const CommandLine& commandLine) {
    if (commandLine.replace) {
        return platform::InstancePolicy::ReplaceRunning;
    }
    if (LaunchOptions(commandLine.launchOptions).automationMode() ||
        commandLine.developerSession()) {
        return platform::InstancePolicy::StandAlone;
    }
    return platform::InstancePolicy::JoinRunning;
}

bool Launcher::softwareRendering(const std::string& setting, platform::Graphics& graphics) {
    if (setting == "software") {
        return true;
    }
    if (setting == "hardware") {
        return false;
    }
    return graphics.hasHardwareRendering() == false;
}

int Launcher::run(platform::Platform& platform, const CommandLine& commandLine) {
    // A new build that never reached its page is replaced by the previous one before anything
    // shows, and that one starts instead.
    platform::SystemLog& systemLog = platform.systemLog();
    platform.updateFramework().settleInstall(
        commandLine.relaunchArguments(),
        [&systemLog](const std::string& line) { systemLog.log(line); });
    const InformationDictionary& info = platform.bundle().infoDictionary();
    bool software = softwareRendering(info.rendering(), platform.graphics());
    if (software) {
        platform.graphics().useSoftwareRendering();
    }
    // Process-wide, like the application object: kept where it stays reachable and never torn
    // down, so nothing the main loop used is destroyed after it has ended.
    static auto* delegates = new std::vector<std::shared_ptr<AppDelegate>>();
    auto delegate = std::make_shared<AppDelegate>(platform, commandLine, software);
    delegates->push_back(delegate);
    platform.application().setDelegate(delegate);
    int status = platform.application().run(info.applicationId(), instancePolicy(commandLine));
    // A second launch that only brought the running copy forward says nothing about whether a
    // newly installed build starts. A launch that found nothing to show is a failed start.
    if (!delegate->shell() && !delegate->cannotStart()) {
        platform.updateFramework().startHandedOver();
    }
    return delegate->cannotStart() ? CommandLine::exitCannotStart : status;
}

}  // namespace qm
