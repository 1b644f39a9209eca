#include "app/entry/StartOptionsFile.h"

#include "platform/system/Files.h"

void EnsureStartOptionsFile(const std::string& programFolder) {
    // Readable by every user of the installation: it holds no private data.
    plat::CreateNewFile(programFolder + kStartOptionsFileName, kDefaultStartOptions, 0644);
}
