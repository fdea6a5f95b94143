// The image library: one picture in memory, read from and written to RIX3 (.sci), KVP, PCX, BMP
// and raw 768-byte palettes, with depth conversions between 8, 16 and 24 bits per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Image {
    int32_t width;
    int32_t height;
    int32_t bits;         // 8, 16 or 24
    int32_t use_palette;  // non-zero: the image has (or wants) a palette
    uint8_t* image;       // width x height x (bits / 8) bytes, rows top to bottom
    uint8_t* palette;     // 768 bytes, 256 x (red, green, blue) in 0..63, or null
};

// Progress lines of every operation on stdout ("Image initialized\n"); off in the game.
extern bool image_verbose;

void image_init(Image& image);
// Releases what the image held, sets the fields, allocates the pixels when width, height and bits
// are all non-zero and the palette when asked. 0 on success; 1 (a line on stderr, nothing held)
// when memory runs out or the size is beyond any picture.
int alloc(Image& image, int width, int height, int bits, int use_palette);
void image_release(Image& image);
void image_deinit(Image& image);

// 1 when the file is of that kind (a missing or short file is not).
int DetectSCI(const char* name);
int DetectKVP(const char* name);
int DetectBMP(const char* name);
int DetectPCX(const char* name);
int DetectPalette(const char* name);

// Loaders: 0 on success, 1 when the file is missing, short, malformed or of another kind (with a
// one-line message), the image then unchanged. The palette is read only when use_palette is set.
// Every size in a header is checked against the bytes the file holds before anything is allocated.
int load_sci(Image& image, const char* name);
int load_kvp(Image& image, const char* name);
int load_pcx(Image& image, const char* name);
int load_bmp(Image& image, const char* name);
int load_palette(Image& image, const char* name);
// The same on a file image in memory; name is for the messages only.
int decode_sci(Image& image, const uint8_t* data, size_t size, const char* name);
int decode_kvp(Image& image, const uint8_t* data, size_t size, const char* name);
int decode_pcx(Image& image, const uint8_t* data, size_t size, const char* name);
int decode_bmp(Image& image, const uint8_t* data, size_t size, const char* name);
int decode_palette(Image& image, const uint8_t* data, size_t size, const char* name);
// Tries RIX3, KVP, BMP, PCX and a raw palette in this order: 0 when one of them loaded the file,
// 1 for a missing file (or one that its kind's loader refused), -1 for a file of no known kind.
int load_image(Image& image, const char* name);

// Writers: 0 on success, 1 on failure; files are written whole or not at all.
int save_sci(const Image& image, const char* name);
// The bytes save_sci writes (empty when the image is not 8 bits with pixels).
std::vector<uint8_t> encode_sci(const Image& image);
int save_kvp(const Image& image, const char* name);
int save_palette(const Image& image, const char* name);

// Converts the pixels to the target depth through "KVGRAPH.TMP" in the current directory:
// 8 -> 24, 8 -> 16, 24 -> 16 and 16 -> 24. Returns 1 (equal depths: nothing to do, also 1); any
// other pair prints "Your conversion isn't supported..   yet.\n" and returns 0, the image
// unchanged.
int convert(Image& image, int target_bits);
int conv8to24(Image& image);
int conv8to16(Image& image);
int conv24to16(Image& image);
int conv16to24(Image& image);
