#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The start options of one run, read from the command line and then "talvik.ini" beside the program; a value on
// the command line wins over the file's. Options neither knows are left to the other switches.
struct StartOptionValues {
    // Values of this length or longer are ignored, as no settings file name could hold them.
    static constexpr std::size_t kNameLimit = 259;

    std::optional<std::wstring> instance;
    std::optional<std::wstring> tempFolder;
    bool portable = false;
    // Given explicitly only; it rewrites the polyphony setting.
    std::optional<int> mixer;
};

// Ensures the file (EnsureStartOptionsFile), then reads the options. A parse failure is told on `output` and
// leaves every option at its default.
StartOptionValues ParseStartOptions(const std::vector<std::string>& arguments, const std::string& programFolder,
                                    std::ostream& output);

// Applies the instance name, the temporary-files folder and portable mode to the process; the mixer value is the
// caller's to apply to the settings.
void ApplyStartOptions(const StartOptionValues& values);
