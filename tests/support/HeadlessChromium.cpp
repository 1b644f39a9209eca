/*
 * Runs Chromium as a child process for each question and takes its answer from standard output.
 * DumpDom writes the page into a temporary folder, passes it as a file URL and returns all that
 * was printed; ScriptText then cuts a result out of that text without starting anything. Both runs
 * build their command line with Arguments, each with a profile inside its own temporary folder.
 */
#include "tests/support/HeadlessChromium.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace test {

namespace {

std::string ProgramName() {
    const char* configured = std::getenv("TALVIK_CHROMIUM");
    // A variable that is set but empty counts as unset.
    return configured != nullptr && *configured != '\0' ? configured : "chromium";
}

// Without the network switches Chromium reaches out to its services at every start, which this machine refuses. Its
// sandbox refuses to run as root; the tests' users are not root, so only then is it turned off.
std::vector<std::string> Arguments(const std::filesystem::path& profile) {
    std::vector<std::string> arguments = {ProgramName(),
                                          "--headless",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--log-level=3",
                                          "--user-data-dir=" + profile.string()};
    if (::geteuid() == 0) {
        arguments.push_back("--no-sandbox");
    }
    return arguments;
}

}  // namespace

bool HeadlessChromium::IsInstalled() {
    const TempFolder folder;
    auto arguments = Arguments(folder / "profile");
    arguments.push_back("--version");
    ChildProcess chromium(arguments);
    // A program that could not be started leaves the output empty, so the search fails and the
    // answer is false.
    return chromium.ReadToEnd().find("Chromium") != std::string::npos;
}

std::string HeadlessChromium::DumpDom(const std::string& html, const Options& options) {
    // Declared before the child, so it is destroyed after it: the program has been ended and
    // reaped before the folder object goes.
    const TempFolder folder;
    const auto page = folder / "page.html";
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before Chromium starts.
    std::ofstream(page, std::ios::binary) << html;
    auto arguments = Arguments(folder / "profile");
    arguments.push_back("--virtual-time-budget=" + std::to_string(options.virtualTimeBudgetMs));
    arguments.push_back("--window-size=" + std::to_string(options.windowWidth) + "," +
                        std::to_string(options.windowHeight));
    arguments.push_back("--dump-dom");
    arguments.push_back("file://" + page.string());
    ChildProcess chromium(arguments);
    return chromium.ReadToEnd();
}

std::string HeadlessChromium::ScriptText(const std::string& dom, const std::string& id) {
    // The tag is matched as exact text, so the order of its attributes and its quotes matter. For
    // id "r", a tag followed by {"a":1} and the end tag yields {"a":1}.
    const std::string start = "<script type=\"application/json\" id=\"" + id + "\">";
    const auto begin = dom.find(start);
    if (begin == std::string::npos) {
        return {};
    }
    const auto text = begin + start.size();
    const auto end = dom.find("</script>", text);
    // An element without an end tag, as in a DOM cut short, counts as missing.
    return end == std::string::npos ? std::string() : dom.substr(text, end - text);
}

}  // namespace test
