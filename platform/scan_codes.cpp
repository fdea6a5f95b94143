/*
 * Translates the ways of naming a key, which are script names, typed characters and game key
 * codes, into one PcKey, and a PcKey into the bytes a keyboard sends. Pause aside, the low byte of
 * a PcKey is the make code and kKeyExtended marks an E0 key. pc_key_from_name tries numbers,
 * single characters and function keys before it searches the name table, and borrows
 * pc_key_for_char for punctuation. The tables are constant and no state is kept between calls.
 */
#include "platform/scan_codes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The extended keys of the key table's list, in its order: game key code 87 + position.
constexpr uint8_t kExtendedList[18] = {0x1C, 0x35, 0x37, 0x1D, 0x5B, 0x38, 0x47, 0x48, 0x49,
                                       0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x5C, 0x5D};

struct NamedKey {
    const char* name;
    PcKey key;
};

// Names must be lower case with spaces, the form pc_key_from_name folds its input to; an entry
// with a capital or an underscore would never match. Several names may share one key.
constexpr NamedKey kNames[] = {
    {"esc", 0x01},           {"escape", 0x01},
    {"minus", 0x0C},         {"equals", 0x0D},
    {"backspace", 0x0E},     {"tab", 0x0F},
    {"left bracket", 0x1A},  {"right bracket", 0x1B},
    {"enter", 0x1C},         {"return", 0x1C},
    {"left ctrl", 0x1D},     {"ctrl", 0x1D},
    {"semicolon", 0x27},     {"quote", 0x28},
    {"apostrophe", 0x28},    {"backquote", 0x29},
    {"grave", 0x29},         {"left shift", 0x2A},
    {"shift", 0x2A},         {"backslash", 0x2B},
    {"comma", 0x33},         {"period", 0x34},
    {"dot", 0x34},           {"slash", 0x35},
    {"right shift", 0x36},   {"keypad *", 0x37},
    {"keypad star", 0x37},   {"alt", 0x38},
    {"left alt", 0x38},      {"space", 0x39},
    {"caps lock", 0x3A},     {"num lock", 0x45},
    {"scroll lock", 0x46},   {"keypad 7", 0x47},
    {"keypad 8", 0x48},      {"keypad 9", 0x49},
    {"keypad -", 0x4A},      {"keypad minus", 0x4A},
    {"keypad 4", 0x4B},      {"keypad 5", 0x4C},
    {"keypad 6", 0x4D},      {"keypad +", 0x4E},
    {"keypad plus", 0x4E},   {"keypad 1", 0x4F},
    {"keypad 2", 0x50},      {"keypad 3", 0x51},
    {"keypad 0", 0x52},      {"keypad .", 0x53},
    {"keypad period", 0x53}, {"less than", 0x56},
    {"iso backslash", 0x56}, {"keypad enter", 0x11C},
    {"keypad /", 0x135},     {"keypad slash", 0x135},
    {"print screen", 0x137}, {"right ctrl", 0x11D},
    {"left windows", 0x15B}, {"alt gr", 0x138},
    {"right alt", 0x138},    {"home", 0x147},
    {"arrow up", 0x148},     {"up", 0x148},
    {"page up", 0x149},      {"arrow left", 0x14B},
    {"left", 0x14B},         {"arrow right", 0x14D},
    {"right", 0x14D},        {"end", 0x14F},
    {"arrow down", 0x150},   {"down", 0x150},
    {"page down", 0x151},    {"insert", 0x152},
    {"delete", 0x153},       {"right windows", 0x15C},
    {"menu", 0x15D},         {"pause", kPcKeyPause},
};

// Row by row as the keys lie: the scan code of each letter and digit.
constexpr uint8_t kLetterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit itself, so '0' comes first with 0x0B although its key lies after '9'.
constexpr uint8_t kDigitCodes[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

struct CharKey {
    char plain, shifted;
    uint8_t code;
};
// Digits stand here with their shifted signs, and this is also where pc_key_for_char finds a plain
// digit. A shifted value of 0 marks a key with no shifted character of its own, as for space.
constexpr CharKey kPunctuation[] = {
    {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'[', '{', 0x1A},  {']', '}', 0x1B}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},  {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {' ', 0, 0x39},
};

}  // namespace

// The caller's buffer needs room for six bytes. Key 0 is not filtered out here: it yields the byte
// 00 or 80.
int pc_key_bytes(PcKey key, bool down, uint8_t* out) {
    if (key == kPcKeyPause) {
        // The six bytes sent on the press already hold the break codes 9D and C5, so nothing is
        // left to send on release.
        if (!down) return 0;
        const uint8_t pause[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
        std::memcpy(out, pause, 6);
        return 6;
    }
    int count = 0;
    if (key & kKeyExtended) out[count++] = 0xE0;
    // Bit 7 marks a break: arrow right, 0x14D, sends E0 4D when pressed and E0 CD when released.
    out[count++] = static_cast<uint8_t>((key & 0x7F) | (down ? 0 : 0x80));
    return count;
}

PcKey pc_key_from_game_code(int code) {
    if (code >= 1 && code <= 88) return static_cast<PcKey>(code);
    // Codes 87 and 88 were taken as plain codes above, so the list is read from index 2: code 89
    // finds 0x37 and gives 0x137, code 104 finds 0x5D and gives 0x15D.
    if (code >= 89 && code <= 104) return pc_key(kExtendedList[code - 87], true);
    return 0;
}

PcKey pc_key_from_name(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        if (c == '_') c = ' ';
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name.empty()) return 0;
    bool numeric = true;
    for (char c : name) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
    // One digit means the key with that digit on it, two or more a game key code: "7" gives 0x08,
    // while "07" is code 7 and gives 0x07.
    if (numeric && name.size() > 1) return pc_key_from_game_code(std::atoi(name.c_str()));
    if (name.size() == 1) {
        char c = name[0];
        // The table is in alphabetical order: 'c' reads index 2, which is 0x2E.
        if (c >= 'a' && c <= 'z') return kLetterCodes[c - 'a'];
        if (c >= '0' && c <= '9') return kDigitCodes[c - '0'];
        PcKey key;
        bool shift;
        // Characters that need Shift are refused, because a PcKey cannot say that Shift is held:
        // ";" names a key, ":" does not.
        if (pc_key_for_char(c, &key, &shift) && !shift) return key;
        return 0;
    }
    // A lone "f" was already taken as a letter, so name[1] exists here. A name that is no function
    // key goes on to the table.
    if (name[0] == 'f' && name.size() <= 3) {
        int n = std::atoi(name.c_str() + 1);
        bool digits = std::isdigit(static_cast<unsigned char>(name[1])) &&
                      (name.size() == 2 || std::isdigit(static_cast<unsigned char>(name[2])));
        // F1 to F10 have consecutive codes, 0x3B to 0x44; F11 and F12 lie apart from them.
        if (digits && n >= 1 && n <= 10) return static_cast<PcKey>(0x3A + n);
        if (digits && n == 11) return 0x57;
        if (digits && n == 12) return 0x58;
    }
    for (const NamedKey& named : kNames)
        if (name == named.name) return named.key;
    return 0;
}

// Capitals and shifted signs report the same key as their plain form, with *shift set. Both
// outputs stay unwritten when no key is found.
bool pc_key_for_char(char c, PcKey* key, bool* shift) {
    if (c >= 'a' && c <= 'z') {
        *key = kLetterCodes[c - 'a'];
        *shift = false;
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *key = kLetterCodes[c - 'A'];
        *shift = true;
        return true;
    }
    for (const CharKey& entry : kPunctuation) {
        if (c == entry.plain) {
            *key = entry.code;
            *shift = false;
            return true;
        }
        // Without the test for 0, a NUL character would match the space entry.
        if (entry.shifted != 0 && c == entry.shifted) {
            *key = entry.code;
            *shift = true;
            return true;
        }
    }
    return false;
}
