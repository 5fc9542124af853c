// The desktop sends a link to the system's browser: SDL_OpenURL runs xdg-open with the address.
// A stand-in xdg-open, first on PATH, writes down what it was given.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/app/app_platform.h"
#include "platform/app/app_requests.h"
#include "platform/core/log.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

std::string waitForFile(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(LinkOpener, TheDesktopHandsTheAddressToXdgOpen) {
  const fs::path dir = fs::temp_directory_path() / ("sb-links-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path opened = dir / "opened.txt";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" > " << opened.string() << ".part && mv "
           << opened.string() << ".part " << opened.string() << "\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  Log log;
  log.setEcho(false);
  AppRequests requests(log);
  app_platform::openLinksWith(requests);
  EXPECT_TRUE(requests.openUrl("https://switchbackstudio.com/privacy-policy?from=menu&x=1"));
  EXPECT_EQ(waitForFile(opened), "https://switchbackstudio.com/privacy-policy?from=menu&x=1");
  EXPECT_EQ(log.countSinceMark("link opened in the browser: "
                               "https://switchbackstudio.com/privacy-policy?from=menu&x=1"),
            1u);

  // Anything but a web address never reaches the opener.
  fs::remove(opened);
  EXPECT_FALSE(requests.openUrl("file:///etc/passwd"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(opened));

  ::setenv("PATH", oldPath.c_str(), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sb
