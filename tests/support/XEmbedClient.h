#pragma once

#include <cstdint>

struct _XDisplay;

namespace test {

// An embedded toolkit's window on $DISPLAY, as a GtkPlug is: a client of its own that makes its window inside an
// embedder's window (a foreign-child slot) with _XEMBED_INFO, in one colour, and reads what the embedder does with
// it. Its X errors are counted, not fatal: the embedder may end the slot at any moment.
class XEmbedClient {
public:
    // `mapped` is the flag its _XEMBED_INFO starts with.
    XEmbedClient(unsigned long embedder, std::uint32_t colour, bool mapped = true);
    ~XEmbedClient();
    XEmbedClient(const XEmbedClient&) = delete;
    XEmbedClient& operator=(const XEmbedClient&) = delete;

    bool IsOpen() const { return m_window != 0; }
    // Reads the events that arrived; call it while waiting.
    void Poll();
    // Whether the embedder said the window is embedded (XEMBED_EMBEDDED_NOTIFY naming it).
    bool Embedded() const { return m_embedded; }
    // Asks to be shown or hidden, as a toolkit does by its _XEMBED_INFO.
    void AskMapped(bool mapped);

    // The window as the server has it now: its place on the screen, size, parent and whether it is viewable.
    struct State {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        unsigned long parent = 0;
        bool viewable = false;
    };
    State Now();

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_embedder;
    bool m_embedded = false;
};

}  // namespace test
