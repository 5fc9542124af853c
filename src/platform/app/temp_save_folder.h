#pragma once
// The temporary save folder of a scenario, autopilot or replay run: a fresh install that leaves
// nothing behind. It is named after the process ("switchback-<pid>-XXXXXX" in the system's
// temporary folder) and removed on every way out: the run's end, a stop signal (app.cpp), an
// uncaught exception (std::terminate) and exit(). What a crash leaves is swept by the next run:
// a folder of ours whose process is gone.

#include <string>

namespace sb {

// Sweeps the stale folders, then makes a new one and arms the handlers; "" when none can be made.
// One a process.
std::string makeTempSaveFolder();

// Removes the folder made, if any (safe to call more than once).
void removeTempSaveFolder();

// Removes the temporary save folders in `tempDir` of this user whose processes are gone; how many.
int sweepStaleTempSaveFolders(const std::string& tempDir);

}  // namespace sb
