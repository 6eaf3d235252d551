#pragma once

// What tests and tools may ask a BrowserCore beyond what the program itself asks: the state of its
// loads, and records listed as if a load had brought them. Only tests and tools include this.
#include "app/browser_core.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lapwire::app {

class BrowserCoreProbe final {
public:
    BrowserCoreProbe() = delete;

    // Takes `records` as a finished load's list, as if the Web API and the servers had given them:
    // what a held core shows (the screenshot tool, tests).
    static void show_listed(BrowserCore& core, std::vector<std::shared_ptr<core::ServerRecord>> records)
    {
        core.show_listed(std::move(records));
    }
    static bool load_running(const BrowserCore& core) { return core.load_running(); }
    // Counts the loads started.
    static std::uint64_t load_generation(const BrowserCore& core) { return core.generation_; }
    // No load runs, and nothing of the last one is still on its way, its follow-up included.
    static bool idle(const BrowserCore& core) { return core.idle(); }
    // The live passes over the listed servers, to run one now or see whether they are on.
    static discovery::LivePass& live(BrowserCore& core) { return *core.live_; }
};

}  // namespace lapwire::app
