#pragma once

#include <string>

namespace test {

// Debian's Chromium run headless on one page of a test: the page runs on Chromium's virtual clock (its timers fire
// as the budget is spent, without waiting for real time), then Chromium prints the page's DOM and ends. A test reads
// its results from that DOM: the page writes them as the text of a script element, which the DOM shows unescaped.
// The program is `chromium` on PATH, or the one TALVIK_CHROMIUM names.
class HeadlessChromium {
public:
    struct Options {
        int virtualTimeBudgetMs = 1000;
        int windowWidth = 800;
        int windowHeight = 600;
    };

    // Whether the program can be started at all.
    static bool IsInstalled();
    // The DOM of `html` (loaded as a file of a fresh folder) once the budget is spent; empty when Chromium failed.
    static std::string DumpDom(const std::string& html, const Options& options);
    // The text of the element `<script type="application/json" id="ID">` of a dumped DOM; empty when there is none.
    // The page writes its JSON with every "<" as "\u003c", so that no text in it ends the element.
    static std::string ScriptText(const std::string& dom, const std::string& id);
};

}  // namespace test
