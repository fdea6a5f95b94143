#include "tools/qzdata/keys_gen.h"

#include <cstdio>
#include <string>

#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_files.h"

namespace {

constexpr int kFirstExtendedCode = 87;

// Characters of the main block by scan code: plain and with Shift (0 = no character).
struct KeyChars {
    uint8_t scan;
    char plain;
    char shift;
};

constexpr KeyChars kPrintable[] = {
    {0x02, '1', '!'},
    {0x03, '2', '@'},
    {0x04, '3', '#'},
    {0x05, '4', '$'},
    {0x06, '5', '%'},
    {0x07, '6', '^'},
    {0x08, '7', '&'},
    {0x09, '8', '*'},
    {0x0A, '9', '('},
    {0x0B, '0', ')'},
    {0x0C, '-', '_'},
    {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},
    {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},
    {0x14, 't', 'T'},
    {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},
    {0x19, 'p', 'P'},
    {0x1A, '[', '{'},
    {0x1B, ']', '}'},
    {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},
    {0x20, 'd', 'D'},
    {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},
    {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},
    {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},
    {0x27, ';', ':'},
    {0x28, '\'', '"'},
    {0x29, '`', '~'},
    {0x2B, '\\', '|'},
    {0x2C, 'z', 'Z'},
    {0x2D, 'x', 'X'},
    {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},
    {0x30, 'b', 'B'},
    {0x31, 'n', 'N'},
    {0x32, 'm', 'M'},
    {0x33, ',', '<'},
    {0x34, '.', '>'},
    {0x35, '/', '?'},
    {0x39, ' ', ' '},
    // The extra key of 102-key keyboards sits beside the left Shift; give it the backslash.
    {0x56, '\\', '|'},
};

// The keypad with Num Lock on, as the layout starts.
constexpr KeyChars kKeypad[] = {
    {0x37, '*', '*'}, {0x47, '7', 0}, {0x48, '8', 0}, {0x49, '9', 0},   {0x4A, '-', '-'},
    {0x4B, '4', 0},   {0x4C, '5', 0}, {0x4D, '6', 0}, {0x4E, '+', '+'}, {0x4F, '1', 0},
    {0x50, '2', 0},   {0x51, '3', 0}, {0x52, '0', 0}, {0x53, '.', 0},
};

uint16_t pair(int scan) { return static_cast<uint16_t>((scan & 0xFF) << 8); }
uint16_t chr(char c) { return static_cast<uint8_t>(c); }

// The scan code a key code stands for: the extended list's code for 87 and up.
int scan_of(int code) {
    int i = code - kFirstExtendedCode;
    if (i >= 0 && i < static_cast<int>(sizeof kExtendedScanCodes)) return kExtendedScanCodes[i];
    return code;
}

}  // namespace

KeyTableContents us_key_table() {
    KeyTableContents t{};
    t.extended.assign(std::begin(kExtendedScanCodes), std::end(kExtendedScanCodes));
    for (int code = 0; code < kKeyTableEntries; ++code) {
        // A key without a character, the modifiers too, gives 0 and its scan code, as the BIOS
        // gives extended keys; text entry drops such pairs whole.
        uint16_t none = code == 0 ? 0 : pair(scan_of(code));
        t.plain[code] = t.shift[code] = t.ctrl[code] = t.alt[code] = none;
    }
    for (const KeyChars& k : kPrintable) {
        t.plain[k.scan] = chr(k.plain);
        t.shift[k.scan] = chr(k.shift);
        if (k.plain >= 'a' && k.plain <= 'z')
            t.ctrl[k.scan] = chr(static_cast<char>(k.plain - 'a' + 1));
    }
    for (const KeyChars& k : kKeypad) {
        t.plain[k.scan] = chr(k.plain);
        if (k.shift) t.shift[k.scan] = chr(k.shift);
    }
    // Control characters of the main block, as a PC keyboard gives them.
    t.ctrl[0x1A] = 27;  // Ctrl+[
    t.ctrl[0x2B] = 28;  // Ctrl+backslash
    t.ctrl[0x1B] = 29;  // Ctrl+]
    t.ctrl[0x07] = 30;  // Ctrl+6
    t.ctrl[0x0C] = 31;  // Ctrl+-
    t.ctrl[0x39] = ' ';
    t.alt[0x39] = ' ';
    const int kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
    const int kPadEnter = kFirstExtendedCode + 0, kPadSlash = kFirstExtendedCode + 1;
    // Esc is 27 whatever modifier is held: the pages that wait for a key test for it.
    t.plain[kEsc] = t.shift[kEsc] = t.ctrl[kEsc] = t.alt[kEsc] = 27;
    t.plain[kBackspace] = t.shift[kBackspace] = 8;
    t.ctrl[kBackspace] = 127;
    t.plain[kTab] = 9;
    t.plain[kEnter] = t.shift[kEnter] = t.plain[kPadEnter] = t.shift[kPadEnter] = 13;
    t.ctrl[kEnter] = t.ctrl[kPadEnter] = 10;
    t.plain[kPadSlash] = t.shift[kPadSlash] = '/';
    return t;
}

bool generate_key_table(const std::string& dir) {
    std::vector<uint8_t> bytes = encode_key_table(us_key_table());
    return write_data_file(dir + "/keys.tab", bytes);
}
