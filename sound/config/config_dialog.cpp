/*
 * Edits a working copy of the configuration in full-screen text menus and hands it back only when
 * the user accepts. The main menu loops over three sub-dialogs, all built on one list routine that
 * redraws the whole screen and then waits for a key. There are no stacked windows to restore: each
 * dialog passes the next one a backdrop function that repaints everything beneath it. A menu
 * answers with an index or -1, and a sub-dialog touches the state only after its last question is
 * answered.
 */
#include "sound/config/config_dialog.h"

#include <ncurses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "sound/kit/sound_devices.h"

namespace {

const char* const kTitle = "MIDAS Digital Audio System v1.1.0 configuration";
const char* const kHelp = "Use arrows to select, Enter to confirm or Esc to cancel";

constexpr int kRates[] = {8000, 11025, 16000, 22050, 27429, 32000, 37800, 44100};
constexpr int kMinCustomRate = 4000;
constexpr int kMaxCustomRate = 192000;

// The custom entry has to stay last: the code finds it as size - 1, and the searches stop one
// short of the end to leave it out.
const std::vector<QualityPreset> kQualityPresets = {
    {"Very low (smallest CPU usage)", 22050, false},
    {"Low", 32000, false},
    {"Medium", 44100, false},
    {"High", 32000, true},
    {"Very high (largest CPU usage)", 44100, true},
    {"Custom", 0, false},
};

// Starts at 1 because curses keeps pair 0 for the terminal's default colours.
enum ColourPair : short { kPairScreen = 1, kPairTitle, kPairBox, kPairSelected, kPairHelp };

// What the dialog is editing, beyond the file's fields: the interpolation choice is shown but
// never stored.
struct DialogState {
    SoundConfig config;
    // Index into the presets; for the last one the label is put together from the rate and the
    // interpolation instead.
    int quality = 0;
    bool interpolating = true;
    // Set only after the colour pairs exist; until then everything is drawn in normal and reverse
    // video.
    bool colours = false;
};

using Backdrop = std::function<void()>;

// Text clipped to `room` columns; nothing at all when there is no room (a tiny terminal).
void put_text(int y, int x, const std::string& text, int room) {
    if (room > 0 && y >= 0 && x >= 0) mvaddnstr(y, x, text.c_str(), room);
}

// The curses sizes are read again at each draw, so a resized terminal is picked up by the next
// redraw; 80x25 is used when curses gives no size.
int row_count() { return LINES > 0 ? LINES : 25; }
int column_count() { return COLS > 0 ? COLS : 80; }

// Paints the title bar, the help bar and an empty middle. It erases the screen, so it has to be
// the bottom layer of a backdrop.
void draw_frame_screen(const DialogState& s) {
    // Comes before erase(), which fills the screen with the background set at that moment.
    if (s.colours) bkgd(COLOR_PAIR(kPairScreen));
    erase();
    const int cols = column_count();
    attrset(s.colours ? COLOR_PAIR(kPairTitle) : A_REVERSE);
    mvhline(0, 0, ' ', cols);
    const int title_len = static_cast<int>(std::string(kTitle).size());
    put_text(0, title_len < cols ? (cols - title_len) / 2 : 0, kTitle, cols);
    attrset(s.colours ? COLOR_PAIR(kPairHelp) : A_REVERSE);
    mvhline(row_count() - 1, 0, ' ', cols);
    const int help_len = static_cast<int>(std::string(kHelp).size());
    put_text(row_count() - 1, help_len < cols ? (cols - help_len) / 2 : 0, kHelp, cols);
    attrset(A_NORMAL);
}

struct BoxPlace {
    int top, left, width, height;
};

// A box sized for its heading and lines. The sub-dialogs open below the current configuration, so
// it stays in view, each a little to the right of and below the one it came from.
int box_top(int depth) { return depth == 0 ? 2 : 7 + 2 * depth; }

// The width is the longest text plus 6: a border and two blank columns on each side. The height is
// the visible lines plus 4: two borders, the heading and the row beneath it.
BoxPlace place_box(const std::string& heading, const std::vector<std::string>& lines, int depth,
                   int visible) {
    size_t widest = heading.size();
    for (const std::string& l : lines) widest = l.size() > widest ? l.size() : widest;
    int width = static_cast<int>(widest) + 6;
    const int cols = column_count();
    if (width > cols) width = cols;
    const int height = visible + 4;
    const int top = box_top(depth);
    // 64 is the main box's usual width, its padded 58-column lines plus 6, so that box is centred.
    // On 80 columns depth 0 starts at column 8 and depth 1 at 14. A box that would pass the right
    // edge is moved left until it fits.
    int left = (cols - 64) / 2 + 6 * depth;
    if (left < 0) left = 0;
    if (left + width > cols) left = cols - width > 0 ? cols - width : 0;
    return {top, left, width, height};
}

void draw_box(const DialogState& s, const BoxPlace& b, const std::string& heading) {
    attrset(s.colours ? COLOR_PAIR(kPairBox) : A_NORMAL);
    // Blanks the area first, or the layers beneath would show through between the borders.
    for (int y = b.top; y < b.top + b.height; ++y) mvhline(y, b.left, ' ', b.width);
    mvaddch(b.top, b.left, ACS_ULCORNER);
    mvhline(b.top, b.left + 1, ACS_HLINE, b.width - 2);
    mvaddch(b.top, b.left + b.width - 1, ACS_URCORNER);
    mvvline(b.top + 1, b.left, ACS_VLINE, b.height - 2);
    mvvline(b.top + 1, b.left + b.width - 1, ACS_VLINE, b.height - 2);
    mvaddch(b.top + b.height - 1, b.left, ACS_LLCORNER);
    mvhline(b.top + b.height - 1, b.left + 1, ACS_HLINE, b.width - 2);
    mvaddch(b.top + b.height - 1, b.left + b.width - 1, ACS_LRCORNER);
    const int hx = b.left + (b.width - static_cast<int>(heading.size())) / 2;
    attron(A_BOLD);
    put_text(b.top + 1, hx > b.left ? hx : b.left + 1, heading, b.width - 2);
    attroff(A_BOLD);
    attrset(A_NORMAL);
}

// Rows left for list lines once the help bar, the rows above the box and its own 4 rows are taken
// off. With 24 rows at depth 1 that is 24 - 1 - 9 - 4 = 10; a longer list scrolls. The result is
// at least 1 for a list that has lines, so the scrolling sums still work when there is no room.
int visible_lines(size_t count, int depth) {
    const int room = row_count() - 1 - box_top(depth) - 4;
    const int n = static_cast<int>(count);
    return n < room ? n : (room > 1 ? room : 1);
}

// Serves both the live menu and the backdrops. The top line shown is first: run_menu moves it to
// keep the selection in view, while a backdrop passes 0 and draws its menu from the top.
void draw_menu(const DialogState& s, const std::string& heading,
               const std::vector<std::string>& lines, int selected, int first, int depth) {
    const int visible = visible_lines(lines.size(), depth);
    const BoxPlace b = place_box(heading, lines, depth, visible);
    draw_box(s, b, heading);
    for (int i = 0; i < visible && first + i < static_cast<int>(lines.size()); ++i) {
        const int index = first + i;
        const bool on = index == selected;
        if (on)
            attrset(s.colours ? COLOR_PAIR(kPairSelected) : A_REVERSE);
        else
            attrset(s.colours ? COLOR_PAIR(kPairBox) : A_NORMAL);
        // The highlight runs from border to border, while the text starts two columns further in.
        mvhline(b.top + 3 + i, b.left + 1, ' ', b.width - 2);
        put_text(b.top + 3 + i, b.left + 3, lines[static_cast<size_t>(index)], b.width - 6);
    }
    attrset(A_NORMAL);
    // The arrows appear only when lines are hidden in that direction.
    if (first > 0) mvaddch(b.top + 2, b.left + b.width - 2, ACS_UARROW);
    if (first + visible < static_cast<int>(lines.size()))
        mvaddch(b.top + b.height - 1, b.left + b.width - 2, ACS_DARROW);
}

// Below this the boxes cannot be drawn; the keys still work.
bool terminal_too_small() { return column_count() < 66 || row_count() < 16; }

void draw_too_small() {
    erase();
    put_text(0, 0, "Please enlarge the terminal (at least 66 x 16).", column_count());
}

// With nonl() in force Enter arrives as a carriage return; a line feed and the keypad's Enter are
// accepted as well.
bool is_enter(int key) { return key == '\n' || key == '\r' || key == KEY_ENTER; }

// A list dialog: the index chosen, or -1 on Esc.
int run_menu(const DialogState& s, const Backdrop& backdrop, const std::string& heading,
             const std::vector<std::string>& lines, int selected, int depth) {
    const int count = static_cast<int>(lines.size());
    // An empty list counts as a cancel. From here on selected stays within 0..count - 1, so
    // callers may index with the result.
    if (count == 0) return -1;
    if (selected < 0 || selected >= count) selected = 0;
    int first = 0;
    for (;;) {
        // Worked out again in each round, because the terminal may have been resized while
        // waiting. ncurses reports a resize as a key, which no case handles, so it simply leads to
        // a redraw.
        const int visible = visible_lines(lines.size(), depth);
        if (selected < first) first = selected;
        if (selected >= first + visible) first = selected - visible + 1;
        if (terminal_too_small()) {
            draw_too_small();
        } else {
            backdrop();
            draw_menu(s, heading, lines, selected, first, depth);
        }
        refresh();
        const int key = getch();
        if (key == 27) return -1;
        if (is_enter(key)) return selected;
        switch (key) {
            case KEY_UP: selected = selected > 0 ? selected - 1 : 0; break;
            case KEY_DOWN: selected = selected + 1 < count ? selected + 1 : count - 1; break;
            case KEY_HOME:
            case KEY_PPAGE: selected = 0; break;
            case KEY_END:
            case KEY_NPAGE: selected = count - 1; break;
            case ERR: return -1;  // the terminal went away
            default: break;
        }
    }
}

// A number entry dialog: the value entered, or -1 on Esc.
int run_number_entry(const DialogState& s, const Backdrop& backdrop, const std::string& heading,
                     int depth, const std::string& initial) {
    std::string text = initial;
    // Gives the box its size in place of the typed text, so it keeps its width while digits come
    // and go.
    const std::vector<std::string> sizing = {std::string(24, ' ')};
    for (;;) {
        if (terminal_too_small()) {
            draw_too_small();
            refresh();
            const int key = getch();
            // getch waits for input, so ERR means that none can come; going on would loop without
            // end.
            if (key == 27 || key == ERR) return -1;
            // Digits and Enter are dropped here, so nothing is typed or confirmed while the field
            // is out of sight.
            continue;
        }
        backdrop();
        const BoxPlace b = place_box(heading, sizing, depth, 1);
        draw_box(s, b, heading);
        attrset(s.colours ? COLOR_PAIR(kPairSelected) : A_REVERSE);
        mvhline(b.top + 3, b.left + 3, ' ', b.width - 6);
        put_text(b.top + 3, b.left + 3, text, b.width - 6);
        attrset(A_NORMAL);
        move(b.top + 3, b.left + 3 + static_cast<int>(text.size()));
        // The cursor is shown only while this field waits for a key; the list dialogs keep it
        // hidden.
        curs_set(1);
        refresh();
        const int key = getch();
        curs_set(0);
        if (key == 27 || key == ERR) return -1;
        if (is_enter(key)) {
            // An empty field counts as 0 and is refused like any rate outside the limits. A
            // refusal beeps and keeps the text for correction: 300 is refused, 48000 is returned.
            const long value = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
            if (value >= kMinCustomRate && value <= kMaxCustomRate) return static_cast<int>(value);
            beep();
            continue;
        }
        // Terminals send the backspace key as different codes, so all three are accepted.
        if ((key == KEY_BACKSPACE || key == 127 || key == 8) && !text.empty()) {
            text.pop_back();
        } else if (key >= '0' && key <= '9' && text.size() < 6) {
            // The field takes up to six digits, the length of the highest rate allowed.
            text.push_back(static_cast<char>(key));
        }
    }
}

// The format pads the value with blanks so that the main menu's lines come out equally wide; a
// result over 127 characters is cut.
std::string format_line(const char* format, const std::string& value) {
    char line[128];
    std::snprintf(line, sizeof line, format, value.c_str());
    return line;
}

// Presets show their own name. The last entry, or an index out of range, is spelled out, as in
// "Custom (48000Hz, Normal)".
std::string quality_label(const DialogState& s) {
    const std::vector<QualityPreset>& presets = quality_presets();
    if (s.quality >= 0 && s.quality + 1 < static_cast<int>(presets.size()))
        return presets[static_cast<size_t>(s.quality)].name;
    return "Custom (" + std::to_string(s.config.mixingRate) + "Hz, " +
           (s.interpolating ? "Interpolating" : "Normal") + ")";
}

// The order is tied to the switch in run_dialog, which acts on the index of the line chosen.
std::vector<std::string> main_lines(const DialogState& s) {
    return {format_line("Sound Card: %-46s", sound_card_label(s.config.device, s.config.cardType)),
            format_line("Sound quality: %-41s", quality_label(s)),
            format_line("Output mode: %-45s", output_mode_name(s.config.outputMode)), "-- Accept"};
}

// Keeps the output mode one the device can play.
void fit_output_mode(DialogState& s) {
    // When the present mode is not in the device's list, the last one listed is taken, or 0 when
    // the list is empty.
    const std::vector<int> modes = sound_device_output_modes(s.config.device);
    for (int m : modes)
        if (m == s.config.outputMode) return;
    s.config.outputMode = modes.empty() ? 0 : modes.back();
}

// Lists each device followed by its models, indented. The two vectors grow together, so the index
// the menu returns finds the device and card type belonging to that line.
void sound_card_dialog(DialogState& s, const Backdrop& backdrop) {
    struct Choice {
        int device, cardType;
    };
    std::vector<std::string> lines;
    std::vector<Choice> choices;
    int selected = 0;
    for (int d = 0; d < sound_device_count(); ++d) {
        // A card type below 1 means that no model was picked, so the device's own line is
        // highlighted. Models count from 1: the second model of a device has card type 2.
        if (d == s.config.device && s.config.cardType < 1)
            selected = static_cast<int>(lines.size());
        lines.push_back(sound_devices()[static_cast<size_t>(d)].name);
        choices.push_back({d, -1});
        const std::vector<std::string> models = sound_device_models(d);
        for (size_t m = 0; m < models.size(); ++m) {
            if (d == s.config.device && s.config.cardType == static_cast<int>(m) + 1)
                selected = static_cast<int>(lines.size());
            lines.push_back("  " + models[m]);
            choices.push_back({d, static_cast<int>(m) + 1});
        }
    }
    const int chosen = run_menu(s, backdrop, "Select Sound Card", lines, selected, 1);
    if (chosen < 0) return;
    s.config.device = choices[static_cast<size_t>(chosen)].device;
    s.config.cardType = choices[static_cast<size_t>(chosen)].cardType;
    // The newly chosen device may not offer the output mode picked for the old one.
    fit_output_mode(s);
}

void quality_dialog(DialogState& s, const Backdrop& backdrop) {
    const std::vector<QualityPreset>& presets = quality_presets();
    std::vector<std::string> lines;
    for (const QualityPreset& p : presets) lines.push_back(p.name);
    const int chosen = run_menu(s, backdrop, "Select Sound Quality", lines, s.quality, 1);
    if (chosen < 0) return;
    // Any entry but the last settles rate and interpolation in one step.
    if (chosen + 1 < static_cast<int>(presets.size())) {
        s.quality = chosen;
        s.config.mixingRate = presets[static_cast<size_t>(chosen)].rate;
        s.interpolating = presets[static_cast<size_t>(chosen)].interpolating;
        return;
    }
    // Custom: rate, then mode; Esc anywhere on the way keeps everything as it was.
    std::vector<std::string> rate_lines;
    // Starts at the index just past the listed rates, which is where "Other" goes; it stays there
    // when the present rate is not in the list.
    int rate_selected = static_cast<int>(std::size(kRates));
    for (size_t i = 0; i < std::size(kRates); ++i) {
        rate_lines.push_back(std::to_string(kRates[i]) + "Hz");
        if (kRates[i] == s.config.mixingRate) rate_selected = static_cast<int>(i);
    }
    rate_lines.push_back("Other");
    // Holds references to this function's locals, so it must not outlive the call; run_menu uses
    // it only while it runs. Each deeper backdrop calls the one before it, which paints the layers
    // from the bottom up.
    const Backdrop over_quality = [&] {
        backdrop();
        draw_menu(s, "Select Sound Quality", lines, chosen, 0, 1);
    };
    const int rate_choice =
        run_menu(s, over_quality, "Select mixing rate", rate_lines, rate_selected, 2);
    if (rate_choice < 0) return;
    int rate;
    if (rate_choice < static_cast<int>(std::size(kRates))) {
        rate = kRates[rate_choice];
    } else {
        const Backdrop over_rates = [&] {
            over_quality();
            draw_menu(s, "Select mixing rate", rate_lines, rate_choice, 0, 2);
        };
        // A rate of no list entry was entered here before: offer it again.
        const bool listed = rate_selected < static_cast<int>(std::size(kRates));
        rate = run_number_entry(s, over_rates, "Enter Mixing Rate (in DECIMAL)", 3,
                                listed ? "" : std::to_string(s.config.mixingRate));
        if (rate < 0) return;
    }
    const std::vector<std::string> mode_lines = {"Normal (low quality, faster)",
                                                 "Interpolating (high quality, slower)"};
    const Backdrop over_rates = [&] {
        over_quality();
        draw_menu(s, "Select mixing rate", rate_lines, rate_choice, 0, 2);
    };
    const int mode =
        run_menu(s, over_rates, "Select Mixing Mode", mode_lines, s.interpolating ? 1 : 0, 3);
    if (mode < 0) return;
    // The answers were held in locals up to this point, which is why each cancel above can simply
    // return.
    s.config.mixingRate = rate;
    s.interpolating = mode == 1;
    // The choice stays marked as custom even when it equals a preset, as 44100 with normal mixing
    // does.
    s.quality = static_cast<int>(presets.size()) - 1;
}

void output_mode_dialog(DialogState& s, const Backdrop& backdrop) {
    const std::vector<int> modes = sound_device_output_modes(s.config.device);
    // With fewer than two modes there is nothing to choose, so picking this line just brings the
    // main menu back.
    if (modes.size() < 2) return;
    std::vector<std::string> lines;
    // Starts on the last mode, the same fallback fit_output_mode uses.
    int selected = static_cast<int>(modes.size()) - 1;
    for (size_t i = 0; i < modes.size(); ++i) {
        lines.push_back(output_mode_name(modes[i]));
        if (modes[i] == s.config.outputMode) selected = static_cast<int>(i);
    }
    const int chosen = run_menu(s, backdrop, "Select output mode", lines, selected, 1);
    if (chosen >= 0) s.config.outputMode = modes[static_cast<size_t>(chosen)];
}

// Returns true on accept and false on a cancel; the changes made so far are in the state either
// way, and the caller decides whether to use them.
bool run_dialog(DialogState& s) {
    int selected = 3;  // "-- Accept"
    for (;;) {
        // Built anew in each round, so the menu shows what the last sub-dialog changed.
        const std::vector<std::string> lines = main_lines(s);
        const Backdrop screen = [&] { draw_frame_screen(s); };
        const int chosen = run_menu(s, screen, "Current Configuration", lines, selected, 0);
        if (chosen < 0) return false;
        // Brings the user back to the line just used instead of to the accept line.
        selected = chosen;
        const Backdrop under = [&] {
            draw_frame_screen(s);
            draw_menu(s, "Current Configuration", lines, chosen, 0, 0);
        };
        switch (chosen) {
            case 0: sound_card_dialog(s, under); break;
            case 1: quality_dialog(s, under); break;
            case 2: output_mode_dialog(s, under); break;
            default: return true;
        }
    }
}

}  // namespace

const std::vector<QualityPreset>& quality_presets() { return kQualityPresets; }

// The search stops before the custom entry, whose rate of 0 is not a real one. 32000 gives 3 with
// interpolation and 1 without; 48000 matches nothing and gives 5.
int quality_for_rate(int rate, bool interpolating) {
    const std::vector<QualityPreset>& presets = quality_presets();
    for (size_t i = 0; i + 1 < presets.size(); ++i)
        if (presets[i].rate == rate && presets[i].interpolating == interpolating)
            return static_cast<int>(i);
    return static_cast<int>(presets.size()) - 1;
}

// A missing bit counts as the other choice: the stereo bit alone reads "16-bit stereo", the 8-bit
// bit alone "8-bit mono".
std::string output_mode_name(int mode) {
    const bool stereo = (mode & kOutputStereo) != 0;
    const bool eight = (mode & kOutput8Bit) != 0;
    if (mode == 0) return "Device default";
    return std::string(eight ? "8-bit " : "16-bit ") + (stereo ? "stereo" : "mono");
}

bool config_dialog_run(SoundConfig* config) {
    // Tested before curses starts, so redirected input or output is refused without any control
    // sequences being sent.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "The sound configuration needs a terminal.\n");
        return false;
    }
    // Box lines as the terminal's own characters (UTF-8 terminals included).
    std::setlocale(LC_CTYPE, "");
    // newterm is used because it returns null on failure, where initscr would end the program.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    const char* term = std::getenv("TERM");
    // Without TERM any terminal still understands the VT100's few sequences.
    if (!screen && (!term || !*term)) screen = newterm("vt100", stdout, stdin);
    if (!screen) {
        std::fprintf(stderr, "The sound configuration cannot use this terminal (TERM).\n");
        return false;
    }
    // Arrow keys arrive as sequences that begin with the Esc byte, so curses waits to see whether
    // more follows. 60 ms replaces its default of a full second and makes a lone Esc feel
    // immediate.
    set_escdelay(60);
    // Keys now arrive one at a time and without echo, and keypad() below turns the arrow sequences
    // into the KEY_ codes that the menus test.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    DialogState s;
    s.config = *config;
    s.interpolating = true;
    // The stored configuration holds no interpolation choice, so the dialog opens as if it were
    // on: 44100 shows as preset 4, while 22050, which has no interpolating preset, shows as
    // custom.
    s.quality = quality_for_rate(s.config.mixingRate, true);
    // Done before the first draw, so accepting at once still returns a mode from the device's
    // list, if it has one.
    fit_output_mode(s);
    if (has_colors()) {
        start_color();
        init_pair(kPairScreen, COLOR_WHITE, COLOR_BLUE);
        init_pair(kPairTitle, COLOR_BLACK, COLOR_CYAN);
        init_pair(kPairBox, COLOR_WHITE, COLOR_BLUE);
        init_pair(kPairSelected, COLOR_BLACK, COLOR_WHITE);
        init_pair(kPairHelp, COLOR_BLACK, COLOR_CYAN);
        s.colours = true;
    }
    const bool accepted = run_dialog(s);
    // Gives the terminal back before the screen is freed, and before the caller prints anything.
    endwin();
    delscreen(screen);
    if (accepted) *config = s.config;
    return accepted;
}
