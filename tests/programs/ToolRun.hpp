#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Runs a build tool in `work`, as the build does, and keeps its exit status and what it wrote to
// stderr.
struct TToolRun {
  int Status;
  std::string Err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline TToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                        const std::filesystem::path& work) {
  std::string command = "cd '" + work.string() + "' && " + tool;
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  const std::filesystem::path err = work / "stderr.txt";
  command += " 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(err)};
}

// A fresh folder of the test's own.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path work =
      std::filesystem::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  return work;
}
