#pragma once
// What every service stand-in takes from the engine instead of reaching for it itself: a clock
// and a log. The services never read the wall clock and never write to stderr on their own, so
// tests drive them with a fake clock and the engine routes their lines into its own log.

#include <functional>
#include <string_view>

namespace sb {

// Real (unscaled) seconds since some fixed start; monotonic. The services only compare
// differences, so the origin does not matter. Called on the main thread only.
using RealClock = std::function<double()>;

// One line of the service's log, without a trailing newline. Always called on the main thread
// (lines written by worker threads wait in a queue until the service's pump()).
using LogFn = std::function<void(std::string_view)>;

}  // namespace sb
