/*
 * Starts programs as child processes and collects what they print and how they end. Both ways of
 * running one go through spawn(), which forks, redirects the standard streams and executes the
 * program. runToEnd() sends output to temporary files and polls until the child ends or the guard
 * time passes. Child reads standard output through a pipe while the program runs, and its kill()
 * ends and reaps the process before emptying the pipe.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sb::test {

namespace {

// The result points into the strings of argv, which must stay alive and unchanged while it is
// used; execv needs the closing null.
std::vector<char*> argvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Forks argv with stdout and stderr going to the given descriptors (-1: /dev/null).
pid_t spawn(const std::vector<std::string>& argv, int outFd, int errFd, const ChildSetup& setup) {
  std::vector<char*> args = argvOf(argv);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child never leaves this block: execv replaces it or _exit ends it, without running the
  // exit handlers or flushing the buffers copied from the test.
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    // The copies made by dup2 do not carry close-on-exec, so they survive execv even when the
    // original descriptor is closed by it.
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(errFd >= 0 ? errFd : null, 2);
    for (const std::string& entry : setup.environment) putenv(const_cast<char*>(entry.c_str()));
    // The group goes first, because after setuid has given up root, setgid would be refused.
    if (setup.user >= 0 && (setgid(static_cast<gid_t>(setup.user)) != 0 ||
                            setuid(static_cast<uid_t>(setup.user)) != 0))
      _exit(126);
    execv(args[0], args.data());
    // Reached only when execv fails, so a missing program shows up as exit code 127.
    _exit(127);
  }
  return pid;
}

void readAll(int fd, std::string& into) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    into.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

// Output goes to files, not pipes, so a child that prints a lot cannot block on a full pipe while
// this loop only waits for its end.
Finished runToEnd(const std::vector<std::string>& argv, double guardSeconds,
                  const ChildSetup& setup) {
  char outName[] = "/tmp/sb-child-out-XXXXXX";
  char errName[] = "/tmp/sb-child-err-XXXXXX";
  // mkstemp fills in the X's in place; the names are needed again to read and remove the files.
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  Finished result;
  const pid_t pid = spawn(argv, outFd, errFd, setup);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    // Checked only after wait4 found the child not yet reaped, so pid still belongs to it when the
    // signal is sent.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      result.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peakRssKb = usage.ru_maxrss;
  // Opened afresh by name, since outFd shares its file offset with the child and stands at the end
  // of the output.
  result.out = readFileText(outName);
  result.err = readFileText(errName);
  close(outFd);
  close(errFd);
  unlink(outName);
  unlink(errName);
  return result;
}

Child::Child(const std::vector<std::string>& argv, const ChildSetup& setup) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = spawn(argv, fds[1], -1, setup);
  // While the test held this write end open, the pipe would never reach end of file and readAll()
  // in kill() would wait forever.
  close(fds[1]);
  fd_ = fds[0];
}

Child::~Child() {
  if (pid_ > 0) kill();
  if (fd_ >= 0) close(fd_);
}

// The timeout applies to each poll, not to the whole call; with 0 it takes what is ready and
// returns.
void Child::drain(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  while (poll(&p, 1, timeoutMs) > 0) {
    char buf[65536];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return;  // end of file: the child closed its side
    out_.append(buf, static_cast<size_t>(n));
  }
}

void Child::readFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Recomputed each round, so a child that keeps printing cannot stretch the call much beyond
    // `seconds`.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    char buf[65536];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      std::this_thread::sleep_until(deadline);  // the child is gone; nothing more will come
      return;
    }
    out_.append(buf, static_cast<size_t>(n));
  }
}

// Needs pid_ > 0, as the destructor checks.
bool Child::kill() {
  int status = 0;
  bool killed = false;
  // Zero means still running. Otherwise this call has already reaped the child, and no signal is
  // sent.
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    // The child may exit by itself just before the signal lands, so the status decides, not the
    // sending.
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  // The reaped id may be reused by the system; -1 also keeps the destructor from killing again.
  pid_ = -1;
  drain(0);
  readAll(fd_, out_);
  return killed;
}

// "a\n\nb" gives "a", "" and "b": empty lines stay, and so does a last line cut off before its
// newline.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that cannot be opened gives an empty string.
std::string readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any old content; the stream closes on return, so a child started afterwards can read
// the text.
void writeFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace sb::test
