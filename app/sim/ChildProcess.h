#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace anvil {

// How a child program is started: no shell between, the words passed as they are.
struct ChildSetup {
  std::filesystem::path program;    // a path, or a name looked up on PATH when `searchPath`
  std::vector<std::string> args;    // the words after the program's name
  std::filesystem::path workDir;    // empty: this process's folder
  int out = -1;                     // descriptor that becomes its standard output; -1: this one's
  int err = -1;                     // descriptor that becomes its standard error; -1: this one's
  bool searchPath = false;
};

// Starts the child; returns its process id, or -1 with the reason in `error`.
pid_t StartChild(const ChildSetup& setup, std::string& error);
// Waits for the child to end; returns its wait status.
int WaitChild(pid_t pid);
// What a wait status says, for a person ("ended with status 2", "stopped by signal 9").
std::string DescribeStatus(int status);
// True for a child that ended with status 0.
bool EndedWell(int status);

}  // namespace anvil
