#pragma once
// Child processes for the reliability tests: the game binary started with arguments, its output
// collected, stopped by a signal or waited for with a hang guard.

#include <sys/types.h>

#include <string>
#include <vector>

namespace sb::test {

struct Finished {
  int exitCode = -1;   // when it exited
  int signal = 0;      // when a signal ended it
  bool hung = false;   // still running at the guard; it was killed
  std::string out;     // standard output
  std::string err;     // standard error
  long peakRssKb = 0;  // the peak resident memory of the child
};

// How a child is started besides its arguments.
struct ChildSetup {
  std::vector<std::string> environment;  // NAME=VALUE entries added to the test's own
  int user = -1;  // when >= 0, the child runs as this user id (and its group), e.g. when root
};

// Runs argv[0] with the arguments and waits at most guardSeconds (a hang guard, not a timing).
Finished runToEnd(const std::vector<std::string>& argv, double guardSeconds = 120,
                  const ChildSetup& setup = {});

// A running child whose standard output is a pipe read by the test.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const ChildSetup& setup = {});
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads what the child wrote so far, waiting at most `seconds` for more.
  void readFor(double seconds);
  // SIGKILL, then reads what is left in the pipe and reaps the child. True when the signal ended
  // it; false when it had already exited on its own.
  bool kill();
  const std::string& out() const { return out_; }
  int exitCode() const { return exitCode_; }

 private:
  void drain(int timeoutMs);
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  int exitCode_ = -1;
};

// The lines of `text` (without their newlines).
std::vector<std::string> linesOf(const std::string& text);
std::string readFileText(const std::string& path);
void writeFileText(const std::string& path, const std::string& text);

}  // namespace sb::test
