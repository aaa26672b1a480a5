// Helpers shared by the tests: scratch directories, running pallo-sim on a
// script, reading and writing small files.
#pragma once
#include <string>

// A fresh empty directory under the system's temp directory; the current
// directory is changed to it while the object lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    // Copies the shipped game files (build/game) into this directory.
    void copyGameFiles() const;

private:
    std::string path_;
    std::string oldCwd_;
};

struct SimRun {
    int exitCode;
    std::string trace;
    std::string err;  // what pallo-sim wrote to standard error
};

// Runs build/pallo-sim in dir on the script text.
SimRun runSim(const std::string& dir, const std::string& script);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// Where the built programs and the shipped game directory are.
std::string buildDir();
std::string sourceDir();
