/*
 * Puts stdin into raw mode, guarantees its return through exit and signal hooks, and decodes the
 * bytes read into PC keys. Entering raw mode saves the old settings in one file-wide state, which
 * terminal_restore() and the signal handler both use; the raw flag says whether there is anything
 * to put back. Decoding is separate from that state: it works only on the caller's buffer,
 * removing what it has consumed and leaving a possibly unfinished escape sequence at the front.
 */
#include "platform/terminal_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The position in this list is also the index into TerminalState::previous.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct TerminalState {
    bool raw = false;
    // Set once and kept across restores. Installing the handler twice would record
    // restore_on_signal as its own predecessor, and it would then call itself without end.
    bool hooksInstalled = false;
    termios saved{};
    void (*previous[kSignalCount])(int) = {};
};

TerminalState terminal;

void restore_at_exit() { terminal_restore(); }

// The terminal comes back first; then whoever handled the signal before us (SDL turns Ctrl+C into
// a quit request the game handles), or the default action.
void restore_on_signal(int signal_number) {
    if (terminal.raw) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    terminal.raw = false;
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] != signal_number) continue;
        void (*previous)(int) = terminal.previous[i];
        // Only a real function may be called here; SIG_DFL, SIG_IGN and SIG_ERR are marker values.
        if (previous != SIG_DFL && previous != SIG_IGN && previous != SIG_ERR &&
            previous != nullptr) {
            previous(signal_number);
            return;
        }
        // A signal that was ignored before stays ignored: the program runs on, with the terminal
        // already restored.
        if (previous == SIG_IGN) return;
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

struct Sequence {
    const char* bytes;
    PcKey key;
};

// What terminals send for the keys that are not characters.
constexpr Sequence kSequences[] = {
    {"\x1b[A", 0x148},  {"\x1b[B", 0x150},  {"\x1b[C", 0x14D},  {"\x1b[D", 0x14B},
    {"\x1bOA", 0x148},  {"\x1bOB", 0x150},  {"\x1bOC", 0x14D},  {"\x1bOD", 0x14B},
    {"\x1b[H", 0x147},  {"\x1b[F", 0x14F},  {"\x1bOH", 0x147},  {"\x1bOF", 0x14F},
    {"\x1b[1~", 0x147}, {"\x1b[4~", 0x14F}, {"\x1b[2~", 0x152}, {"\x1b[3~", 0x153},
    {"\x1b[5~", 0x149}, {"\x1b[6~", 0x151}, {"\x1bOP", 0x3B},   {"\x1bOQ", 0x3C},
    {"\x1bOR", 0x3D},   {"\x1bOS", 0x3E},   {"\x1b[15~", 0x3F}, {"\x1b[17~", 0x40},
    {"\x1b[18~", 0x41}, {"\x1b[19~", 0x42}, {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44},
    {"\x1b[23~", 0x57}, {"\x1b[24~", 0x58},
};

}  // namespace

bool terminal_enter_raw() {
    // Reading the settings again while raw would overwrite the saved ones with the raw ones, and
    // the original mode would be lost.
    if (terminal.raw) return true;
    // A program started in the background leaves the terminal alone: touching it would stop us.
    if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp() ||
        tcgetattr(STDIN_FILENO, &terminal.saved) != 0)
        return false;
    termios raw = terminal.saved;
    // Without ICANON bytes arrive as typed instead of line by line. ISIG is left set, which is why
    // Ctrl+C still raises SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Enter now arrives as '\r' untranslated, and Ctrl+S and Ctrl+Q reach the program instead of
    // pausing output.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    // With both values zero a read returns at once, even when no byte is waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    terminal.raw = true;
    if (!terminal.hooksInstalled) {
        terminal.hooksInstalled = true;
        std::atexit(restore_at_exit);
        for (int i = 0; i < kSignalCount; ++i)
            terminal.previous[i] = ::signal(kSignals[i], restore_on_signal);
    }
    return true;
}

void terminal_restore() {
    if (!terminal.raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    terminal.raw = false;
}

bool terminal_is_raw() { return terminal.raw; }

std::vector<TypedKey> terminal_decode(std::string& pending, bool flush) {
    std::vector<TypedKey> keys;
    size_t at = 0;
    while (at < pending.size()) {
        unsigned char c = static_cast<unsigned char>(pending[at]);
        if (c == 0x1b) {
            size_t have = pending.size() - at;
            const Sequence* found = nullptr;
            bool prefix = false;
            // No entry is the beginning of another, so the first full match is the right one.
            for (const Sequence& sequence : kSequences) {
                size_t length = std::strlen(sequence.bytes);
                if (have >= length && pending.compare(at, length, sequence.bytes) == 0) {
                    found = &sequence;
                    break;
                }
                // The bytes so far could still grow into this entry: "\x1b[1" may become "\x1b[1~"
                // or "\x1b[15~".
                if (have < length && pending.compare(at, have, sequence.bytes, have) == 0)
                    prefix = true;
            }
            if (found) {
                keys.push_back({found->key, false, false});
                at += std::strlen(found->bytes);
            } else if (prefix && !flush) {
                // `at` still points to the Esc, so the erase below keeps it and what follows for
                // the next call.
                break;  // the rest of the sequence is still on its way
            } else if (have > 1 && (pending[at + 1] == '[' || pending[at + 1] == 'O')) {
                // A sequence of a key we do not know: skipped up to its final byte.
                at += 2;
                while (at < pending.size() &&
                       !std::isalpha(static_cast<unsigned char>(pending[at])) && pending[at] != '~')
                    ++at;
                if (at < pending.size()) ++at;
            } else {
                // Only the Esc is consumed. In "\x1bx" the x is decoded as a key of its own on the
                // next pass.
                keys.push_back({0x01, false, false});
                ++at;
            }
            continue;
        }
        ++at;
        PcKey key;
        bool shift;
        if (c == '\r' || c == '\n') {
            keys.push_back({0x1C, false, false});
        } else if (c == '\t') {
            keys.push_back({0x0F, false, false});
        } else if (c == 0x7f || c == 0x08) {
            keys.push_back({0x0E, false, false});
        } else if (c >= 1 && c <= 26) {
            // Control codes count from Ctrl+A = 1, so 19 becomes 's' with ctrl set. The shift
            // result is not used.
            pc_key_for_char(static_cast<char>('a' + c - 1), &key, &shift);
            keys.push_back({key, false, true});
        } else if (pc_key_for_char(static_cast<char>(c), &key, &shift)) {
            // A byte with no key is dropped; `at` has already moved past it.
            keys.push_back({key, shift, false});
        }
    }
    pending.erase(0, at);
    return keys;
}
