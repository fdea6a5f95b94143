// keys.tab: the checks, then every entry of every table read.
#include <cstdint>

#include "game/input/key_table.h"

// Sums each entry of the tables that decode_key_table accepts, so that a bad table pointer or
// count the checks let through ends in an actual read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyTable table;
    if (decode_key_table(table, data, size) != 0) return 0;
    unsigned sum = 0;
    for (int code = 0; code < kKeyTableEntries; ++code)
        for (const uint8_t* t : {table.plain, table.alt, table.ctrl, table.shift})
            sum += key_table_entry(t, code);
    for (int i = 0; i < table.extended_count; ++i) sum += table.extended[i];
    // Storing through a volatile keeps the compiler from dropping the sum and the reads behind it.
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
