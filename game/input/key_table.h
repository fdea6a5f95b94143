// "keys.tab": the extended-code list and the plain, Alt, Ctrl and Shift translation tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kKeyTableEntries = 128;

struct KeyTable {
    bool loaded = false;
    std::vector<uint8_t> data;  // the file from offset 12
    const uint8_t* extended =
        nullptr;  // scan codes of E0-prefixed keys; position i = key code 87 + i
    int extended_count = 0;
    const uint8_t* plain = nullptr;  // 128 little-endian 16-bit entries each
    const uint8_t* alt = nullptr;
    const uint8_t* ctrl = nullptr;
    const uint8_t* shift = nullptr;
};

// 0 on success (also when already loaded), 1 if the file does not open or is malformed (an offset
// outside the data, a table shorter than 128 entries).
int load_key_table(KeyTable& table, const char* name);
// The checks and the table of load_key_table on a file image in memory.
int decode_key_table(KeyTable& table, const uint8_t* bytes, size_t size);
// Entry of a translation table for a key code 0..127.
uint16_t key_table_entry(const uint8_t* table, int code);

// What a keys.tab holds, for the generator and the tests.
struct KeyTableContents {
    std::vector<uint8_t> extended;
    uint16_t plain[kKeyTableEntries];
    uint16_t alt[kKeyTableEntries];
    uint16_t ctrl[kKeyTableEntries];
    uint16_t shift[kKeyTableEntries];
};
std::vector<uint8_t> encode_key_table(const KeyTableContents& contents);
