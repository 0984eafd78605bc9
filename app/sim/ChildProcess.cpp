/*
 * Starts a program with posix_spawn, waits for it and puts its wait status into words. A process
 * id from StartChild goes to WaitChild, whose result the last two functions read.
 */
#include "app/sim/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace anvil {

pid_t StartChild(const ChildSetup& setup, std::string& error) {
  std::vector<std::string> words = setup.args;
  words.insert(words.begin(), setup.program.string());
  std::vector<char*> argv;
  // argv points into `words`, so `words` must not change from here until the spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these actions out in the order added, before the program is executed.
  if (setup.out >= 0) posix_spawn_file_actions_adddup2(&actions, setup.out, STDOUT_FILENO);
  if (setup.err >= 0) posix_spawn_file_actions_adddup2(&actions, setup.err, STDERR_FILENO);
  if (!setup.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.workDir.c_str());
  pid_t pid = -1;
  const int failed = setup.searchPath
                         ? posix_spawnp(&pid, setup.program.c_str(), &actions, nullptr, argv.data(), environ)
                         : posix_spawn(&pid, setup.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    // posix_spawn returns its error number instead of setting errno.
    error = "cannot start " + setup.program.string() + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

int WaitChild(pid_t pid) {
  int status = 0;
  // A signal handled by this process can interrupt the wait, which is then taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) return "stopped by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

bool EndedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

}  // namespace anvil
