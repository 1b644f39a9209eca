// Draws the program's own images with cairo: the PNG resources of the window chrome (each in its normal and its
// high-DPI size) and the program icon. Plain shapes in neutral colours; strips hold their frames side by side (or
// stacked, for the push-to-talk button), each frame a little different so that a wrong frame shows.
// Run by scripts/make-artwork, which writes the results into resources/.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Shape { Dot, Tile, Button, Band, Status, Tab, Picture, Back, Page, Mark, Check, Failure, More, Alert, Share };

struct Image {
    int id;
    int frameWidth;
    int frameHeight;
    int frames;
    bool vertical;
    Shape shape;
};

// The normal and high-DPI images of the branding getters, sized as the windows that show them cut them: a strip
// loaded without a frame size falls into square frames of its height, so only strips that their users re-cut have
// frames of another shape (the voice strips twice as wide as high, the push-to-talk strips stacked, its talk part
// a long bar).
const Image kImages[] = {
    {342, 12, 12, 24, false, Shape::Status},
    {204, 16, 16, 24, false, Shape::Status},
    {206, 32, 32, 24, false, Shape::Status},
    {372, 64, 64, 24, false, Shape::Status},
    {304, 16, 16, 1, false, Shape::Tile},
    {384, 32, 32, 1, false, Shape::Tile},
    {334, 16, 16, 2, false, Shape::Dot},
    {335, 32, 32, 2, false, Shape::Dot},
    {363, 16, 16, 1, false, Shape::Dot},
    {383, 32, 32, 1, false, Shape::Dot},
    {1235, 16, 16, 4, false, Shape::Dot},
    {332, 32, 32, 4, false, Shape::Dot},
    {1234, 16, 16, 5, false, Shape::Tab},
    {1233, 32, 32, 5, false, Shape::Tab},
    {401, 10, 10, 1, false, Shape::Dot},
    {460, 20, 20, 1, false, Shape::Dot},
    {405, 10, 10, 1, false, Shape::Dot},
    {406, 20, 20, 1, false, Shape::Dot},
    {407, 40, 40, 1, false, Shape::Dot},
    {222, 16, 16, 1, false, Shape::Tile},
    {382, 32, 32, 1, false, Shape::Tile},
    {224, 32, 16, 3, false, Shape::Tile},
    {387, 64, 32, 3, false, Shape::Tile},
    {226, 32, 16, 3, false, Shape::Tile},
    {389, 64, 32, 3, false, Shape::Tile},
    {320, 32, 16, 4, false, Shape::Dot},
    {380, 64, 32, 4, false, Shape::Dot},
    {302, 16, 16, 1, false, Shape::Dot},
    {378, 32, 32, 1, false, Shape::Dot},
    {402, 16, 16, 2, false, Shape::Tile},
    {403, 32, 32, 2, false, Shape::Tile},
    // The busy animation: the tray's connecting frames and the status bar's maintenance pane.
    {254, 16, 16, 8, false, Shape::Dot},
    {251, 32, 32, 8, false, Shape::Dot},
    {391, 64, 64, 8, false, Shape::Dot},
    {234, 160, 48, 3, true, Shape::Button},
    {370, 320, 96, 3, true, Shape::Button},
    {237, 48, 48, 3, true, Shape::Button},
    {371, 96, 96, 3, true, Shape::Button},
    {267, 219, 44, 1, false, Shape::Band},
    {258, 500, 58, 1, false, Shape::Band},
    // The desktop notification's background: its ends are kept and its middle stretched.
    {247, 160, 40, 1, false, Shape::Band},
    {455, 320, 80, 1, false, Shape::Band},
    // The clear button inside edit boxes: normal above pressed.
    {303, 16, 16, 2, true, Shape::Dot},
    {379, 32, 32, 2, true, Shape::Dot},
    // The picture symbol of shared images.
    {362, 16, 16, 1, false, Shape::Picture},
    {390, 32, 32, 1, false, Shape::Picture},
    // The failure mark of a message that could not be sent.
    {307, 16, 16, 1, false, Shape::Failure},
    {394, 32, 32, 1, false, Shape::Failure},
    // The status bar's drop-down mark.
    {230, 8, 8, 1, false, Shape::Mark},
    {381, 16, 16, 1, false, Shape::Mark},
    // The check mark of the menus' checked items.
    {305, 16, 16, 1, false, Shape::Check},
    // The back button of a channel's user list: normal, pressed, and the click shape (its clear corners cut away).
    {287, 24, 24, 3, false, Shape::Back},
    {388, 48, 48, 3, false, Shape::Back},
    // The chat window's conversation-list button (normal, pressed, the click shape) and its Alert and Image buttons
    // (normal, hot, pressed, disabled).
    {445, 24, 24, 3, false, Shape::More},
    {446, 48, 48, 3, false, Shape::More},
    {447, 24, 24, 4, false, Shape::Alert},
    {448, 48, 48, 4, false, Shape::Alert},
    {449, 24, 24, 4, false, Shape::Share},
    {450, 48, 48, 4, false, Shape::Share},
    // The options window's page icons.
    {120, 32, 32, 8, false, Shape::Page},
    {385, 64, 64, 8, false, Shape::Page},
};

constexpr int kIconSizes[] = {16, 32, 48};
constexpr int kIconId = 114;

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Frame `index` of `count`: a slate grey that turns from blue towards green along the strip.
void SetFrameColour(cairo_t* cr, int index, int count) {
    const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
    cairo_set_source_rgb(cr, 0.35, 0.45 + 0.2 * t, 0.6 - 0.2 * t);
}

struct Colour {
    double r;
    double g;
    double b;
};

constexpr Colour kGreen{0.25, 0.65, 0.3};
constexpr Colour kGrey{0.62, 0.62, 0.64};
constexpr Colour kRed{0.82, 0.18, 0.16};
constexpr Colour kAmber{0.93, 0.6, 0.12};
constexpr Colour kYellow{0.96, 0.82, 0.12};
constexpr Colour kBlue{0.2, 0.45, 0.82};
constexpr Colour kPurple{0.55, 0.4, 0.72};
constexpr Colour kTeal{0.3, 0.62, 0.7};
constexpr Colour kDark{0.3, 0.31, 0.34};

enum class Symbol { Dot, Ring, Headphones, Group, Phone, Flag, Bell, Warning, Clock, Person, Star, Badge };

struct SymbolFrame {
    int index;
    Symbol symbol;
    Colour colour;
};

// The status strip's frames that the windows name: the presence images (0 online, 1 offline, 2 busy, 3 away,
// 4 headphones, 16 standby, 17 an item outside the list), 6 a connected channel or group and 9 a group not
// connected, 10 the mobile-device mark laid over a status icon, and the notification marks (11 a green flag, 12 a
// blue flag, 13 a red bell with an exclamation mark, 22 a yellow flag, 23 a red warning triangle). The other frames
// stay plain.
constexpr SymbolFrame kStatusFrames[] = {
    {0, Symbol::Dot, kGreen},  {1, Symbol::Dot, kGrey},          {2, Symbol::Dot, kRed},
    {3, Symbol::Dot, kAmber},  {4, Symbol::Headphones, kPurple}, {6, Symbol::Group, kBlue},
    {9, Symbol::Group, kGrey}, {10, Symbol::Phone, kDark},       {11, Symbol::Flag, kGreen},
    {12, Symbol::Flag, kBlue}, {13, Symbol::Bell, kRed},         {16, Symbol::Dot, kTeal},
    {17, Symbol::Ring, kGrey}, {22, Symbol::Flag, kYellow},      {23, Symbol::Warning, kRed},
};

// The tab strip: the images of the recents (0), contacts (1) and favourites (3) tabs, and the badge (4) drawn in a
// tab's corner while it has unanswered calls.
constexpr SymbolFrame kTabFrames[] = {
    {0, Symbol::Clock, kTeal},
    {1, Symbol::Person, kBlue},
    {3, Symbol::Star, kAmber},
    {4, Symbol::Badge, kRed},
};

// The options window's pages in the strip's order: interface, control, audio, connection, sound alerts, VOX,
// radio and local history.
constexpr SymbolFrame kPageFrames[] = {
    {0, Symbol::Star, kBlue},  {1, Symbol::Flag, kGreen}, {2, Symbol::Headphones, kPurple}, {3, Symbol::Group, kTeal},
    {4, Symbol::Bell, kAmber}, {5, Symbol::Ring, kRed},   {6, Symbol::Warning, kYellow},    {7, Symbol::Clock, kDark},
};

void SetColour(cairo_t* cr, const Colour& colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void Circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// A white exclamation mark whose bar runs from `top` to `bottom`, its dot below.
void ExclamationMark(cairo_t* cr, double top, double bottom) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0.455, top, 0.09, bottom - top);
    Circle(cr, 0.5, bottom + 0.1, 0.055);
    cairo_fill(cr);
}

void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    cairo_new_sub_path(cr);
    for (const auto& [x, y] : points) {
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// One symbol in the unit square.
void DrawSymbol(cairo_t* cr, Symbol symbol, const Colour& colour) {
    SetColour(cr, colour);
    switch (symbol) {
        case Symbol::Dot:
            Circle(cr, 0.5, 0.5, 0.42);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            Circle(cr, 0.4, 0.38, 0.14);
            cairo_fill(cr);
            break;
        case Symbol::Ring:
            cairo_set_line_width(cr, 0.12);
            Circle(cr, 0.5, 0.5, 0.36);
            cairo_stroke(cr);
            break;
        case Symbol::Headphones:
            Circle(cr, 0.5, 0.56, 0.3);
            cairo_fill(cr);
            SetColour(cr, kDark);
            cairo_set_line_width(cr, 0.1);
            cairo_arc(cr, 0.5, 0.52, 0.38, M_PI, 2 * M_PI);
            cairo_stroke(cr);
            RoundedRectangle(cr, 0.06, 0.44, 0.16, 0.32, 0.06);
            RoundedRectangle(cr, 0.78, 0.44, 0.16, 0.32, 0.06);
            cairo_fill(cr);
            break;
        case Symbol::Group:
            for (const double x : {0.3, 0.7}) {
                Circle(cr, x, 0.34, 0.15);
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, 0.9, 0.27, M_PI, 2 * M_PI);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            break;
        case Symbol::Phone:
            // Laid over another frame, so it keeps to a corner and leaves the rest clear.
            RoundedRectangle(cr, 0.58, 0.36, 0.36, 0.62, 0.07);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.85, 0.9, 0.95);
            cairo_rectangle(cr, 0.63, 0.43, 0.26, 0.4);
            cairo_fill(cr);
            break;
        case Symbol::Flag:
            Polygon(cr, {{0.27, 0.1}, {0.9, 0.1}, {0.72, 0.32}, {0.9, 0.54}, {0.27, 0.54}});
            cairo_fill(cr);
            SetColour(cr, kDark);
            cairo_rectangle(cr, 0.17, 0.06, 0.1, 0.88);
            cairo_fill(cr);
            break;
        case Symbol::Bell:
            Circle(cr, 0.5, 0.12, 0.07);
            Circle(cr, 0.5, 0.86, 0.09);
            cairo_new_sub_path(cr);
            cairo_move_to(cr, 0.08, 0.8);
            cairo_line_to(cr, 0.2, 0.68);
            cairo_line_to(cr, 0.22, 0.44);
            cairo_arc(cr, 0.5, 0.44, 0.28, M_PI, 2 * M_PI);
            cairo_line_to(cr, 0.8, 0.68);
            cairo_line_to(cr, 0.92, 0.8);
            cairo_close_path(cr);
            cairo_fill(cr);
            ExclamationMark(cr, 0.26, 0.54);
            break;
        case Symbol::Warning:
            cairo_set_line_width(cr, 0.1);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            Polygon(cr, {{0.5, 0.1}, {0.93, 0.88}, {0.07, 0.88}});
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
            ExclamationMark(cr, 0.36, 0.64);
            break;
        case Symbol::Clock:
            Circle(cr, 0.5, 0.5, 0.42);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 0.1);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 0.5, 0.24);
            cairo_line_to(cr, 0.5, 0.5);
            cairo_line_to(cr, 0.7, 0.5);
            cairo_stroke(cr);
            break;
        case Symbol::Person:
            Circle(cr, 0.5, 0.3, 0.2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.5, 0.96, 0.4, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case Symbol::Star:
            cairo_new_sub_path(cr);
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 0.2 : 0.47;
                const double angle = -M_PI / 2 + i * M_PI / 5;
                cairo_line_to(cr, 0.5 + r * std::cos(angle), 0.54 + r * std::sin(angle));
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case Symbol::Badge:
            // Drawn in a tab's corner over its image, so it keeps to the top right.
            Circle(cr, 0.72, 0.28, 0.25);
            cairo_fill(cr);
            break;
    }
}

// The symbol of frame `index` of a strip that has symbols, or null when the frame is a plain one.
const SymbolFrame* SymbolOf(const Image& image, int index) {
    const auto find = [index](const auto& frames) -> const SymbolFrame* {
        const auto found = std::find_if(std::begin(frames), std::end(frames),
                                        [index](const SymbolFrame& frame) { return frame.index == index; });
        return found == std::end(frames) ? nullptr : &*found;
    };
    switch (image.shape) {
        case Shape::Status:
            return find(kStatusFrames);
        case Shape::Tab:
            return find(kTabFrames);
        case Shape::Page:
            return find(kPageFrames);
        default:
            return nullptr;
    }
}

// A framed landscape: a mountain under a sun.
void DrawPicture(cairo_t* cr, double w, double h, double m) {
    cairo_rectangle(cr, m, 2 * m, w - 2 * m, h - 4 * m);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    Circle(cr, w * 0.68, h * 0.36, std::min(w, h) / 9);
    cairo_fill(cr);
    Polygon(cr, {{2 * m, h - 3 * m}, {w * 0.4, h * 0.4}, {w - 2 * m, h - 3 * m}});
    cairo_fill(cr);
}

void DrawFrame(cairo_t* cr, const Image& image, int index) {
    const double w = image.frameWidth;
    const double h = image.frameHeight;
    if (const SymbolFrame* symbol = SymbolOf(image, index)) {
        cairo_scale(cr, w, h);
        DrawSymbol(cr, symbol->symbol, symbol->colour);
        return;
    }
    const double m = std::max(1.0, std::min(w, h) / 16.0);
    SetFrameColour(cr, index, image.frames);
    switch (image.shape) {
        case Shape::Dot:
        case Shape::Status:
        case Shape::Tab:
        case Shape::Page:
            cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - m, 0, 2 * M_PI);
            break;
        case Shape::Tile:
        case Shape::Button:
            RoundedRectangle(cr, m, m, w - 2 * m, h - 2 * m, std::min(w, h) / 5);
            break;
        case Shape::Back:
            RoundedRectangle(cr, m, m, w - 2 * m, h - 2 * m, std::min(w, h) / 3);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            Polygon(cr, {{w * 0.3, h / 2}, {w * 0.62, h * 0.25}, {w * 0.62, h * 0.75}});
            cairo_fill(cr);
            return;
        case Shape::More:
            RoundedRectangle(cr, m, m, w - 2 * m, h - 2 * m, std::min(w, h) / 3);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            for (const double x : {0.3, 0.5, 0.7}) {
                Circle(cr, w * x, h / 2, std::min(w, h) / 14);
            }
            cairo_fill(cr);
            return;
        case Shape::Alert:
            RoundedRectangle(cr, 2 * m, 2 * m, w - 4 * m, h - 4 * m, std::min(w, h) / 5);
            cairo_fill(cr);
            cairo_scale(cr, w, h);
            ExclamationMark(cr, 0.22, 0.62);
            return;
        case Shape::Share:
            DrawPicture(cr, w, h, 2 * m);
            return;
        case Shape::Band:
            RoundedRectangle(cr, 0, 0, w, h, h / 6);
            break;
        case Shape::Picture:
            DrawPicture(cr, w, h, m);
            return;
        case Shape::Failure:
            cairo_scale(cr, w, h);
            DrawSymbol(cr, Symbol::Warning, kRed);
            return;
        case Shape::Mark:
            cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            Polygon(cr, {{w * 0.1, h * 0.3}, {w * 0.9, h * 0.3}, {w / 2, h * 0.8}});
            cairo_fill(cr);
            return;
        case Shape::Check:
            SetColour(cr, kDark);
            cairo_set_line_width(cr, std::min(w, h) / 7);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, w * 0.2, h * 0.55);
            cairo_line_to(cr, w * 0.42, h * 0.76);
            cairo_line_to(cr, w * 0.8, h * 0.26);
            cairo_stroke(cr);
            return;
    }
    cairo_fill(cr);
    // A light mark in the middle tells the frames of a button strip apart (normal, hover, pressed).
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35 + 0.2 * (index % 3));
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 6, 0, 2 * M_PI);
    cairo_fill(cr);
}

cairo_surface_t* Draw(const Image& image) {
    const int width = image.vertical ? image.frameWidth : image.frameWidth * image.frames;
    const int height = image.vertical ? image.frameHeight * image.frames : image.frameHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < image.frames; ++i) {
        cairo_save(cr);
        cairo_translate(cr, image.vertical ? 0 : i * image.frameWidth, image.vertical ? i * image.frameHeight : 0);
        DrawFrame(cr, image, i);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The chat page's images: the receipt icons (900 received, 901 sent, 902 received and pending, 903 sent and
// pending), a circle with an arrow pointing in or out, hollow while pending; and the play button's strip (904), play
// on the left half and stop on the right.
struct ChatIcon {
    int id;
    bool outgoing;
    bool pending;
};

constexpr ChatIcon kChatIcons[] = {{900, false, false}, {901, true, false}, {902, false, true}, {903, true, true}};
constexpr int kChatIconSize = 20;
constexpr int kPlaybackId = 904;

cairo_surface_t* DrawChatIcon(const ChatIcon& icon) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kChatIconSize, kChatIconSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kChatIconSize, kChatIconSize);
    SetColour(cr, icon.pending ? kGrey : (icon.outgoing ? kBlue : kGreen));
    cairo_set_line_width(cr, 0.1);
    Circle(cr, 0.5, 0.5, 0.42);
    if (icon.pending) {
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
    }
    // A shaft from one side to the middle and a head from the middle to the other side.
    const double tail = icon.outgoing ? 0.22 : 0.78;
    const double tip = icon.outgoing ? 0.8 : 0.2;
    cairo_move_to(cr, tail, 0.5);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_stroke(cr);
    Polygon(cr, {{0.5, 0.28}, {tip, 0.5}, {0.5, 0.72}});
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* DrawPlayback() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kChatIconSize, kChatIconSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kChatIconSize, kChatIconSize);
    SetColour(cr, kGreen);
    Polygon(cr, {{0.25, 0.15}, {0.85, 0.5}, {0.25, 0.85}});
    cairo_fill(cr);
    SetColour(cr, kRed);
    RoundedRectangle(cr, 1.2, 0.2, 0.6, 0.6, 0.08);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The history window's play button: four rows (normal, normal while playing, pressed, pressed while playing), each
// holding Previous, Play or Pause, and Next side by side in sub-buttons 50, 92 and 50 units wide and 26 high; the
// rows while playing are greener, the pressed rows darker with their symbols a unit lower.
struct PlayStrip {
    int id;
    int scale;
};

constexpr PlayStrip kPlayStrips[] = {{301, 1}, {386, 2}};
constexpr double kPlayWidths[] = {50, 92, 50};
constexpr double kPlayRowHeight = 26;
constexpr int kPlayRows = 4;

// A skip mark centred at x: a bar and a triangle pointing away from it (left for Previous, right for Next).
void SkipMark(cairo_t* cr, double x, bool next) {
    const double d = next ? 1 : -1;
    Polygon(cr, {{x - 5 * d, 7}, {x + 4 * d, 13}, {x - 5 * d, 19}});
    cairo_fill(cr);
    cairo_rectangle(cr, next ? x + 4 : x - 6, 7, 2, 12);
    cairo_fill(cr);
}

void PlayRow(cairo_t* cr, int row) {
    const bool playing = row % 2 == 1;
    const bool pressed = row >= 2;
    double left = 0;
    for (int k = 0; k < 3; ++k) {
        cairo_save(cr);
        cairo_translate(cr, left, 0);
        const double w = kPlayWidths[k];
        const double shade = pressed ? 0.75 : 1.0;
        cairo_set_source_rgb(cr, 0.35 * shade, (playing ? 0.55 : 0.47) * shade, (playing ? 0.45 : 0.6) * shade);
        RoundedRectangle(cr, 1, 1, w - 2, kPlayRowHeight - 2, 5);
        cairo_fill(cr);
        cairo_translate(cr, 0, pressed ? 1 : 0);
        SetColour(cr, k == 1 && playing ? kAmber : Colour{1, 1, 1});
        if (k != 1) {
            SkipMark(cr, w / 2, k == 2);
        } else if (playing) {
            cairo_rectangle(cr, w / 2 - 6, 6, 4, 14);
            cairo_rectangle(cr, w / 2 + 2, 6, 4, 14);
            cairo_fill(cr);
        } else {
            Polygon(cr, {{w / 2 - 5, 6}, {w / 2 + 7, 13}, {w / 2 - 5, 20}});
            cairo_fill(cr);
        }
        cairo_restore(cr);
        left += w;
    }
}

cairo_surface_t* DrawPlayStrip(const PlayStrip& strip) {
    double width = 0;
    for (const double w : kPlayWidths) {
        width += w;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width) * strip.scale,
                                                          static_cast<int>(kPlayRowHeight) * kPlayRows * strip.scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, strip.scale, strip.scale);
    for (int row = 0; row < kPlayRows; ++row) {
        cairo_save(cr);
        cairo_translate(cr, 0, row * kPlayRowHeight);
        PlayRow(cr, row);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool WritePng(cairo_surface_t* surface, const std::string& path) {
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    return written;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back(value >> 8 & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One icon image: a 40-byte bitmap header (height counting colour and mask rows), 32-bit B, G, R, A rows with
// straight alpha from the bottom up, then an all-clear mask (the alpha does the masking).
std::vector<std::uint8_t> IconImage(int size) {
    const Image art{kIconId, size, size, 1, false, Shape::Tile};
    cairo_surface_t* surface = Draw(art);
    const int maskStride = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    for (std::uint32_t value : {40u, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size * 2)}) {
        Put32(out, value);
    }
    Put16(out, 1);
    Put16(out, 32);
    for (std::uint32_t value : {0u, static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 0u, 0u, 0u, 0u}) {
        Put32(out, value);
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t colour = pixel >> shift & 0xFF;
                out.push_back(static_cast<std::uint8_t>(alpha ? std::min(255u, colour * 255 / alpha) : 0));
            }
            out.push_back(static_cast<std::uint8_t>(alpha));
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(maskStride * size), 0);
    cairo_surface_destroy(surface);
    return out;
}

bool WriteIcon(const std::string& path) {
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kIconSizes) {
        images.push_back(IconImage(size));
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const Image& image : kImages) {
        if (!WritePng(Draw(image), root + "/PNG/" + std::to_string(image.id) + ".png")) {
            return 1;
        }
    }
    for (const ChatIcon& icon : kChatIcons) {
        if (!WritePng(DrawChatIcon(icon), root + "/PNG/" + std::to_string(icon.id) + ".png")) {
            return 1;
        }
    }
    if (!WritePng(DrawPlayback(), root + "/PNG/" + std::to_string(kPlaybackId) + ".png")) {
        return 1;
    }
    for (const PlayStrip& strip : kPlayStrips) {
        if (!WritePng(DrawPlayStrip(strip), root + "/PNG/" + std::to_string(strip.id) + ".png")) {
            return 1;
        }
    }
    if (!WriteIcon(root + "/ICON/" + std::to_string(kIconId) + ".ico")) {
        std::fprintf(stderr, "cannot write the icon\n");
        return 1;
    }
    return 0;
}
