// links: sb_services
// The services' cost per frame: pump() of both ad stand-ins and of the remote configuration with
// nothing due (the engine calls them every frame), and recording one analytics event (a JSON line
// appended and flushed to disk).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/services/file_analytics.h"
#include "platform/services/house_ad_network.h"
#include "platform/services/house_video_network.h"
#include "platform/services/url_remote_config.h"

namespace {

void BM_IdlePumpAllServices(benchmark::State& state) {
  double now = 0;
  sb::HouseAdNetwork first([&now] { return now; });
  sb::HouseVideoNetwork second([&now] { return now; });
  sb::UrlRemoteConfig remote({});
  first.initialize("app");
  second.initialize("game", false);
  const sb::AdHandle banner = first.createBanner("b", sb::kStandardBanner, sb::AdAnchor::Bottom);
  first.load(banner, {});
  first.pump(now = 1);
  second.pump(now);
  for (auto _ : state) {
    now += 1.0 / 60;
    first.pump(now);
    second.pump(now);
    remote.pump();
    benchmark::DoNotOptimize(first.isLoaded(banner));
  }
}
BENCHMARK(BM_IdlePumpAllServices);

void BM_AnalyticsEventToDisk(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "sb_bench_analytics";
  std::filesystem::remove_all(dir);
  {
    sb::FileAnalyticsOptions options;
    options.saveDir = dir.string();
    options.wallClock = [] { return 1700000000.0; };
    sb::FileAnalytics analytics(options);
    for (auto _ : state) {
      analytics.addProgressionEvent(sb::ProgressionStatus::Complete, "Level: 3");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsEventToDisk);

}  // namespace

BENCHMARK_MAIN();
