#pragma once

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace plat {

// A navigation the page asks for: a link followed, a script's change of location or a new window opened.
struct WebNavigation {
    std::string uri;
    bool newWindow = false;  // window.open or a link with a target
};

// What the pointer was over when the page's context menu was asked for.
struct WebMenuTarget {
    bool link = false;
    bool image = false;
    bool selection = false;
    bool editable = false;
};

// What the program answers a page's request of one of its addresses.
struct WebResource {
    std::string contentType;  // "image/png", say
    std::string bytes;
};

// What a web view tells its window. Each runs on the window's thread; an empty one takes the default.
struct WebViewEvents {
    // Decides whether the page may go where it asks; the default refuses. Pages reach only the program's own
    // resources and about:blank, whatever this answers.
    std::function<bool(const WebNavigation&)> navigation;
    // Chooses the items of the engine's own menu to show (by their names, as `items` gives them); the default,
    // and an empty choice, show no menu.
    std::function<std::vector<std::string>(const WebMenuTarget&, const std::vector<std::string>& items)> contextMenu;
    // The document at `uri` has loaded.
    std::function<void(const std::string& uri)> documentComplete;
    // The user turned the mouse wheel over the page with Ctrl held, by `notches` (away from the user positive); the
    // engine neither scrolls nor zooms for it. Without it the page scrolls.
    std::function<void(int notches)> controlWheel;
    // The page took (true) or lost the keyboard focus.
    std::function<void(bool focused)> focus;
    // Answers the page's requests of the program's addresses other than its PNGs and documents (the window's own
    // pictures, "talvik-res:///chat/900.png", say), as the page loads them; no answer, and the default, is not
    // found. A page is never shown at such an address: they are for what a page loads.
    std::function<std::optional<WebResource>(const std::string& uri)> resource;
};

// A method of the page's `window.external`: its arguments, as the page gave them, in a JSON array.
using ExternalMethod = std::function<void(const Json::Value& arguments)>;

// An embedded web browser in a child window of its own, showing pages of the program only. Everything crosses
// between the program and the page as JSON values, never as script text. Called on the thread of the window that
// holds it, which is where its events and external calls arrive too.
class IWebView {
public:
    virtual ~IWebView() = default;

    // The child window that shows the page; place and show it as any child.
    virtual HWND Window() const = 0;
    // Shows the page at `uri`: a resource of the program ("talvik-res:...") or "about:blank".
    virtual void Navigate(const std::string& uri) = 0;
    // Shows `html` (UTF-8) as a document of the program's own, which reaches the program's resources as
    // "talvik-res:///PNG/<number>".
    virtual void LoadDocument(const std::string& html) = 0;
    // Calls the page's global function `name` with `arguments` (a JSON array, its items the arguments in order).
    // Called while a document loads, it runs in that document once it has loaded, before its documentComplete; a
    // newer load drops it. A function the page does not have or a script error does nothing; nothing waits for it.
    virtual void CallFunction(const std::string& name, const Json::Value& arguments) = 0;
    // Offers `method` to the page as window.external[name], taking `parameters` arguments, from the next document
    // on; each call returns 0 to the page. A call with another number of arguments throws in the page and never
    // reaches the program; the methods are the main frame's, and what another frame of the page posts to their
    // channel reaches nothing. False for a name that is no script identifier or is taken.
    virtual bool AddExternalMethod(const std::string& name, std::size_t parameters, ExternalMethod method) = 0;
    // The page's zoom in percent.
    virtual void SetZoom(int percent) = 0;
    virtual int Zoom() const = 0;
    // Gives the page the keyboard focus.
    virtual void Focus() = 0;
    // Asks the page whether its script runs: `answered` is called when it answers, never when it hangs.
    virtual void Ping(std::function<void()> answered) = 0;
};

}  // namespace plat
