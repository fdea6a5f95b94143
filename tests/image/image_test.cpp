/*
 * Checks the picture loaders and savers, the depth conversions and the screenshots by comparing
 * pixels with a generated pattern or with the bytes on disk. The fixture makes a temporary
 * directory current and puts source.ppm there, which ImageMagick's convert turns into BMP and PCX
 * files from a foreign writer. Replaced global allocation functions record the biggest request, so
 * a test can tell whether a loader believed a false header. Several tests pass one Image from call
 * to call, so a loader also has to cope with what the last call left. Loaders return 0 for
 * success, whereas convert returns 1.
 */
#include "game/graphics/image/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/core/screen.h"
#include "game/graphics/image/screenshot.h"
#include "game/graphics/kvp.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

// The largest single request to operator new, so that a test can see what a loader asked for.
size_t largest_allocation = 0;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Replaces the allocator of the whole test program. The default new[] and std::allocator forward
// here, so arrays and vectors are counted too; memory taken straight from malloc is not. A size of
// 0 is raised to 1 because malloc(0) may return null, which would be taken for failure.
void* operator new(size_t size) {
    if (size > largest_allocation) largest_allocation = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The operator new above takes its memory from malloc, so both forms of delete have to give it
// back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// A small picture with an odd width (row padding in BMP, odd lines in PCX) and more than 16
// colours (so that ImageMagick writes 8-bit files); components are multiples of 4, exact in 6 bits.
constexpr int kW = 13, kH = 7, kColours = 20;

// % binds tighter than &, so red is wrapped to a byte first and then loses its two low bits. Index
// 5 gives 260 % 256 = 4, then 68, then 210 & ~3 = 208. Green grows by 12 per index and reaches
// only 236 at index 19, so the 20 colours all differ.
void colour(int index, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>((index * 52) % 256 & ~3);
    rgb[1] = static_cast<uint8_t>((index * 12 + 8) & ~3);
    rgb[2] = static_cast<uint8_t>((255 - index * 9) & ~3);
}

// Gives a colour index from 0 to 19: (3, 2) is (9 + 10 + 6) % 20 = 5. The product term varies the
// step between neighbours from row to row, which helps swapped or shifted lines to show.
int pattern(int x, int y) { return (x * 3 + y * 5 + (x * y) % 7) % kColours; }

class ImageFiles : public testing::Test {
protected:
    void SetUp() override {
        // Kept before the change so that TearDown can go back. The bare file names in the tests
        // and in the convert command depend on the current directory.
        saved_ = std::filesystem::current_path();
        dir_ = make_temp_dir("image");
        std::filesystem::current_path(dir_);
        // A binary PPM is this text header and then three bytes per pixel, red first, rows from
        // the top and without padding: 13 * 7 * 3 = 273 bytes.
        std::string header = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
        std::vector<uint8_t> ppm(header.begin(), header.end());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t rgb[3];
                colour(pattern(x, y), rgb);
                ppm.insert(ppm.end(), rgb, rgb + 3);
            }
        write_bytes(dir_ + "/source.ppm", ppm);
    }
    void TearDown() override { std::filesystem::current_path(saved_); }

    // The fixture converted by ImageMagick.
    void magick(const std::string& options, const std::string& target) {
        // The target carries its format as a prefix, such as BMP3:, so the extension doesn't
        // decide it. A failed ASSERT leaves only this helper and the test body runs on, so after a
        // failed conversion the first message is the one to read.
        std::string command = "convert source.ppm " + options + " " + target + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Compares through the palette, not by index, since the converter may order its palette as it
    // likes. Palette components have 6 bits, so times 4 they must give back the colour exactly:
    // 208 is stored as 52. The row step is kW, so a loader must have dropped the padding that
    // brings a 13-byte BMP row to 16.
    static void expect_pixels_8(const Image& image) {
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
        ASSERT_EQ(image.bits, 8);
        ASSERT_NE(image.palette, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t rgb[3];
                colour(pattern(x, y), rgb);
                const uint8_t* entry = image.palette + image.image[y * kW + x] * 3;
                ASSERT_EQ(entry[0] * 4, rgb[0]) << x << "," << y;
                ASSERT_EQ(entry[1] * 4, rgb[1]) << x << "," << y;
                ASSERT_EQ(entry[2] * 4, rgb[2]) << x << "," << y;
            }
    }

    // Pixels lie in memory as blue, green, red, hence rgb[2] against bgr[0]. Rows follow each
    // other every 39 bytes, while the BMP file pads them to 40.
    static void expect_pixels_24(const Image& image) {
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
        ASSERT_EQ(image.bits, 24);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t rgb[3];
                colour(pattern(x, y), rgb);
                const uint8_t* bgr = image.image + (y * kW + x) * 3;
                ASSERT_EQ(bgr[0], rgb[2]) << x << "," << y;
                ASSERT_EQ(bgr[1], rgb[1]);
                ASSERT_EQ(bgr[2], rgb[0]);
            }
    }

    std::filesystem::path saved_;
    std::string dir_;
};

// One Image goes through all these loads, from 8 to 24 bits and back to 8, so each loader has to
// replace the size, depth and pixels of the load before.
TEST_F(ImageFiles, ForeignFilesMatchPixelForPixel) {
    magick("-type Palette", "BMP3:plain8.bmp");
    magick("-type Palette -compress RLE", "BMP3:rle8.bmp");
    magick("-type Palette", "BMP:v5.bmp");
    magick("-type TrueColor", "BMP3:true24.bmp");
    magick("-type Palette", "PCX:picture.pcx");
    Image image;
    image_init(image);
    for (const char* name : {"plain8.bmp", "rle8.bmp", "v5.bmp"}) {
        SCOPED_TRACE(name);
        // Byte 28 of a BMP is the low byte of its bits per pixel and byte 30 that of its
        // compression, 1 meaning RLE8. If the converter chose another format, the loader's
        // intended path would go untested without these checks.
        ASSERT_EQ(read_bytes(dir_ + "/" + name)[28], 8);  // really an 8-bit file
        EXPECT_EQ(DetectBMP(name), 1);
        ASSERT_EQ(load_bmp(image, name), 0);
        expect_pixels_8(image);
    }
    ASSERT_EQ(read_bytes(dir_ + "/rle8.bmp")[30], 1);  // really run-length coded
    ASSERT_EQ(load_bmp(image, "TRUE24.BMP"), 0);       // DOS names: any case
    expect_pixels_24(image);
    EXPECT_EQ(DetectPCX("picture.pcx"), 1);
    ASSERT_EQ(load_pcx(image, "picture.pcx"), 0);
    expect_pixels_8(image);
    // The automatic loader picks the kind by content.
    ASSERT_EQ(load_image(image, "rle8.bmp"), 0);
    expect_pixels_8(image);
    ASSERT_EQ(load_image(image, "picture.pcx"), 0);
    expect_pixels_8(image);
    image_deinit(image);
}

TEST_F(ImageFiles, RixAndKvpRoundTrips) {
    Image image;
    image_init(image);
    alloc(image, 320, 200, 8, 1);
    // i / 250 climbs from 0 to 255 over the 64000 pixels, so every byte value occurs. Every
    // seventh pixel adds 200 and may wrap in the cast: i = 14000 gives 56 + 200 = 256, stored as
    // 0.
    for (int i = 0; i < 64000; ++i)
        image.image[i] = static_cast<uint8_t>(i / 250 + (i % 7 == 0 ? 200 : 0));
    for (int i = 0; i < 768; ++i) image.palette[i] = static_cast<uint8_t>(i % 64);
    ASSERT_EQ(save_sci(image, "shot.sci"), 0);
    std::vector<uint8_t> file = read_bytes(dir_ + "/shot.sci");
    // 10 bytes of header, 768 of palette and 64000 of pixels, which puts the pixels at offset 778.
    // The header holds sizes low byte first: 0x40, 0x01 is 320 and 0xC8, 0x00 is 200.
    ASSERT_EQ(file.size(), 64778u);
    const uint8_t header[10] = {'R', 'I', 'X', '3', 0x40, 0x01, 0xC8, 0x00, 0xAF, 0x00};
    EXPECT_EQ(std::memcmp(file.data(), header, 10), 0);
    EXPECT_EQ(std::memcmp(&file[10], image.palette, 768), 0);
    EXPECT_EQ(std::memcmp(&file[778], image.image, 64000), 0);

    ASSERT_EQ(save_kvp(image, "shot.kvp"), 0);
    std::vector<uint8_t> kvp = read_bytes(dir_ + "/shot.kvp");
    EXPECT_EQ(kvp, encode_kvp(320, 200, image.image, image.palette));

    Image back;
    image_init(back);
    for (const char* name : {"shot.sci", "shot.kvp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(load_image(back, name), 0);
        ASSERT_EQ(back.width, 320);
        ASSERT_EQ(back.height, 200);
        EXPECT_EQ(std::memcmp(back.image, image.image, 64000), 0);
        EXPECT_EQ(std::memcmp(back.palette, image.palette, 768), 0);
    }
    EXPECT_EQ(DetectSCI("shot.sci"), 1);
    EXPECT_EQ(DetectKVP("shot.kvp"), 1);
    EXPECT_EQ(DetectKVP("shot.sci"), 0);
    ASSERT_EQ(save_palette(image, "colours.pal"), 0);
    ASSERT_EQ(load_image(back, "colours.pal"), 0);
    EXPECT_EQ(std::memcmp(back.palette, image.palette, 768), 0);
    // Two failures are kept apart: 1 for a file that isn't there, -1 for one whose content matches
    // no known kind.
    EXPECT_EQ(load_image(back, "missing.sci"), 1);
    write_bytes(dir_ + "/other.dat", {1, 2, 3, 4, 5});
    EXPECT_EQ(load_image(back, "other.dat"), -1);
    image_deinit(back);
    image_deinit(image);
}

TEST_F(ImageFiles, ShortFilesAreRefused) {
    magick("-type Palette", "BMP3:plain8.bmp");
    magick("-type Palette -compress RLE", "BMP3:rle8.bmp");
    magick("-type Palette", "PCX:picture.pcx");
    Image image;
    image_init(image);
    alloc(image, 16, 16, 8, 1);
    for (int i = 0; i < 256; ++i) image.image[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(save_sci(image, "full.sci"), 0);
    ASSERT_EQ(save_kvp(image, "full.kvp"), 0);
    // keep is the number of bytes left. For full.sci, 10 + 768 + 100 leaves 100 of its 256 pixels,
    // and 9 ends one byte short of the header. With 54 bytes of BMP headers and a 1024-byte
    // palette, 1100 leaves 22 bytes of pixel data, while 40 ends inside the headers. For the PCX,
    // 140 is the 128-byte header and 12 bytes of runs.
    struct Case {
        const char* name;
        int (*loader)(Image&, const char*);
        size_t keep;
    };
    // Cut inside the pixels (the PCX inside its runs, before the palette).
    const Case cases[] = {{"full.sci", load_sci, 10 + 768 + 100},
                          {"full.kvp", load_kvp, 10 + 100},
                          {"full.kvp", load_kvp, 10 + 256 + 700},
                          {"plain8.bmp", load_bmp, 1100},
                          {"rle8.bmp", load_bmp, 1100},
                          {"picture.pcx", load_pcx, 140},
                          {"full.sci", load_sci, 9},
                          {"plain8.bmp", load_bmp, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(c.keep));
        std::vector<uint8_t> bytes = read_bytes(dir_ + "/" + c.name);
        // With keep past the end, resize would append zeros and the case would test a longer file
        // instead of a cut one.
        ASSERT_LT(c.keep, bytes.size());
        bytes.resize(c.keep);
        write_bytes(dir_ + "/cut.bin", bytes);
        // The message must name the file and hold exactly one newline. The same Image goes on to
        // the next case, so a refused load has to leave it fit for another load and for
        // image_deinit.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.loader(image, "cut.bin"), 1);
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("cut.bin"), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    image_deinit(image);
}

TEST_F(ImageFiles, PcxLinePaddingIsNotPicture) {
    // 3 x 2 pixels in lines of 4 bytes (writers pad lines to even lengths), a run crossing into
    // the padding, and the palette marker 12 before the last 768 bytes.
    std::vector<uint8_t> pcx(128, 0);
    // A run-length coded PCX with 8 bits per pixel, one plane (byte 65) and 4 bytes per line (byte
    // 66). The maxima are inclusive, so the width is 2 - 0 + 1 = 3.
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = 2, pcx[10] = 1;  // max x 2, max y 1
    pcx[65] = 1, pcx[66] = 4;
    // A byte with both top bits set is a run count in its low six bits. 0xC2, 3 gives two 3s, the
    // last pixel of line one and its padding. 200 has both bits set itself, so it must be written
    // as a run of one, 0xC1, 200. The 99 pads line two.
    const uint8_t data[] = {1, 2, 0xC2, 3, 0xC1, 200, 5, 6, 99};
    for (uint8_t byte : data) pcx.push_back(byte);
    pcx.push_back(12);
    for (int i = 0; i < 768; ++i) pcx.push_back(static_cast<uint8_t>(i % 256));
    write_bytes(dir_ + "/padded.pcx", pcx);
    Image image;
    image_init(image);
    ASSERT_EQ(load_pcx(image, "padded.pcx"), 0);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(std::vector<uint8_t>(image.image, image.image + 6),
              (std::vector<uint8_t>{1, 2, 3, 200, 5, 6}));
    // The file's 8-bit components are divided by 4 to fit 6 bits, so byte 3 becomes 0 and the last
    // one, 255, becomes 63.
    EXPECT_EQ(image.palette[3], 3 / 4);
    EXPECT_EQ(image.palette[767], 255 / 4);
    image_deinit(image);
}

TEST_F(ImageFiles, UnsupportedBmpDepthIsRefusedToTheCaller) {
    magick("-monochrome", "BMP3:mono.bmp");
    Image image;
    image_init(image);
    ASSERT_EQ(read_bytes(dir_ + "/mono.bmp")[28], 1);
    // This refusal is printed on standard output, unlike the one for a short file. The pixel
    // pointer must still be null afterwards, so a refused depth may not leave a buffer behind.
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_bmp(image, "mono.bmp"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1bit pictures not supported!\n");
    EXPECT_EQ(image.image, nullptr);
}

// Headers that ask for far more than their files hold. Each is refused with one line, and nothing
// near the size the header asks for is ever requested from the allocator.
TEST_F(ImageFiles, HeadersLargerThanTheirFilesAreRefusedBeforeAllocating) {
    // Both helpers store the low byte first, as BMP and PCX do, and overwrite bytes in place, so
    // the vector must already be long enough.
    auto le16 = [](std::vector<uint8_t>& v, size_t at, unsigned value) {
        v[at] = static_cast<uint8_t>(value), v[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    auto le32 = [](std::vector<uint8_t>& v, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::vector<uint8_t> kvp = {'K', 'V', ' ', 'p', 'i', 'c', 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> pcx(200, 0);
    pcx[0] = 10, pcx[1] = 5, pcx[3] = 8, pcx[65] = 1;
    le16(pcx, 8, 3999), le16(pcx, 10, 3999);  // 4000 x 4000 from 72 bytes of runs
    // Pixels start at 54 + 1024 = 1078 and only 16 bytes follow. INT32_MIN is worth a case because
    // a negative height means rows stored from the top, and its positive counterpart doesn't fit
    // in an int32_t.
    auto bmp = [&](int32_t width, int32_t height, uint32_t compression) {
        std::vector<uint8_t> v(54 + 1024 + 16, 0);
        v[0] = 'B', v[1] = 'M';
        le32(v, 10, 54 + 1024);
        le32(v, 14, 40);
        le32(v, 18, static_cast<uint32_t>(width));
        le32(v, 22, static_cast<uint32_t>(height));
        le16(v, 28, 8);
        le32(v, 30, compression);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int (*loader)(Image&, const char*);
    };
    const Case cases[] = {
        {"KVP of 65535 x 65535 in 10 bytes", kvp, load_kvp},
        {"PCX of 4000 x 4000", pcx, load_pcx},
        {"BMP of 4000 x 4000 uncompressed", bmp(4000, 4000, 0), load_bmp},
        {"BMP of 4000 x 4000 run-length", bmp(4000, 4000, 1), load_bmp},
        {"BMP of height INT_MIN", bmp(4, INT32_MIN, 0), load_bmp},
        {"BMP of width INT_MIN", bmp(INT32_MIN, 4, 0), load_bmp},
    };
    Image image;
    image_init(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(dir_ + "/big.bin", c.bytes);
        // Reset after the file is written, so the figure covers the loader and the short strings
        // of the capture. The limit of 1 MiB leaves room for those but lies far below the
        // 16,000,000 bytes of a 4000 x 4000 picture.
        largest_allocation = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.loader(image, "big.bin"), 1);
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_LT(largest_allocation, 1u << 20);
        EXPECT_EQ(image.image, nullptr);
    }
}

TEST_F(ImageFiles, RunLengthRowsLongerThanAnIntStayInTheirRow) {
    // 16 x 1 pixels, then 17 MB of runs of 255 without an end of line: more than 2^31 pixels for
    // one row, all of them past its end.
    std::vector<uint8_t> bmp(54 + 1024, 0);
    // Low byte first: pixel data at 0x0436 = 1078, an info header of 40 bytes, width 16, height 1,
    // one plane, 8 bits per pixel, compression 1. The rest of the 1078 bytes stays zero, palette
    // included.
    const uint8_t header[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0,
                              0,   16,  0, 0, 0, 1, 0, 0, 0, 1, 0,    8,    0, 1, 0,  0, 0};
    std::copy(std::begin(header), std::end(header), bmp.begin());
    // 8,500,000 runs of 255 make 2,167,500,000 pixels, past the int limit of 2,147,483,647. The
    // value changes with each run, starting at 1, so a column counter that wrapped and wrote into
    // the row again would probably disturb the 1s checked below.
    for (int pair = 0; pair < 8500000; ++pair) {
        bmp.push_back(255);
        bmp.push_back(static_cast<uint8_t>(1 + pair % 200));
    }
    // In RLE8 the pair 0, 1 ends the bitmap.
    bmp.push_back(0);
    bmp.push_back(1);
    write_bytes(dir_ + "/long.bmp", bmp);
    Image image;
    image_init(image);
    ASSERT_EQ(load_bmp(image, "long.bmp"), 0);
    ASSERT_EQ(image.width, 16);
    EXPECT_EQ(image.image[0], 1);  // the first run fills the row
    EXPECT_EQ(image.image[15], 1);
    image_deinit(image);
}

TEST_F(ImageFiles, AllocBeyondAnyPictureFailsToTheCaller) {
    Image image;
    image_init(image);
    testing::internal::CaptureStderr();
    // 65535 * 65535 * 3 is 12,884,508,675. Computed in 32 bits it would wrap to a smaller size,
    // and the request could seem to succeed.
    EXPECT_EQ(alloc(image, 65535, 65535, 24, 1), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("IMAGE.CPP"), std::string::npos);
    EXPECT_EQ(image.image, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    // A refused request must leave the Image usable for the next one.
    EXPECT_EQ(alloc(image, 4, 4, 8, 1), 0);
    image_deinit(image);
}

TEST_F(ImageFiles, DepthConversionsGoThroughTheTemporaryFile) {
    Image image;
    image_init(image);
    alloc(image, 3, 2, 8, 1);
    const uint8_t pixels[6] = {0, 1, 2, 1, 0, 2};
    std::memcpy(image.image, pixels, 6);
    const uint8_t entries[9] = {63, 0, 0, 0, 63, 0, 10, 20, 30};
    std::memcpy(image.palette, entries, 9);
    // convert returns 1 when the image has the wanted depth and 0 when it refuses, the reverse of
    // the loaders.
    ASSERT_EQ(convert(image, 24), 1);
    ASSERT_EQ(image.bits, 24);
    // Palette components are multiplied by 4 and stored blue first: index 0, (63, 0, 0), becomes
    // 0, 0, 252, and index 2, (10, 20, 30), becomes 120, 80, 40.
    const uint8_t bgr[18] = {0, 0, 252, 0, 252, 0, 120, 80, 40, 0, 252, 0, 0, 0, 252, 120, 80, 40};
    EXPECT_EQ(std::memcmp(image.image, bgr, 18), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/KVGRAPH.TMP"));
    ASSERT_EQ(convert(image, 16), 1);
    ASSERT_EQ(image.bits, 16);
    uint16_t first = static_cast<uint16_t>(image.image[0] | image.image[1] << 8);
    EXPECT_EQ(first, 0xF800);  // pure red in 5-6-5
    uint16_t third = static_cast<uint16_t>(image.image[4] | image.image[5] << 8);
    EXPECT_EQ(third, (40 >> 3) << 11 | (80 >> 2) << 5 | (120 >> 3));
    ASSERT_EQ(convert(image, 24), 1);
    EXPECT_EQ(image.image[0], 0);
    // Red went down to five bits, 252 >> 3 = 31, and comes back as 31 << 3 = 248. The components
    // 120, 80 and 40 are multiples of 8 and survive unchanged.
    EXPECT_EQ(image.image[2], 248);
    EXPECT_EQ(image.image[6], 120);
    EXPECT_EQ(image.image[7], 80);
    EXPECT_EQ(image.image[8], 40);
    EXPECT_EQ(convert(image, 24), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(convert(image, 8), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Your conversion isn't supported..   yet.\n");
    EXPECT_EQ(image.bits, 24);
    image_deinit(image);
}

TEST_F(ImageFiles, ScreenshotsTakeTheNextFreeNumber) {
    setenv("QZ_PLATFORM", "headless", 1);
    ASSERT_TRUE(platform_init());
    video_bios_set_mode(0x13);
    // 7 and 256 share no factor, so the pixels run through all 256 palette indices.
    for (int i = 0; i < kScreenBytes; ++i) video_memory()[i] = static_cast<uint8_t>(i * 7);
    uint8_t shown_palette[768];
    for (int i = 0; i < 768; ++i) shown_palette[i] = static_cast<uint8_t>(63 - i % 64);
    // The global pointer is aimed at a local array, so the old value has to be put back before the
    // array goes out of scope.
    uint8_t* saved_palette = palette;
    palette = shown_palette;
    take_screenshot();
    take_screenshot();
    std::vector<uint8_t> first = read_bytes(dir_ + "/screen0.sci");
    ASSERT_EQ(first.size(), 64778u);
    EXPECT_EQ(std::memcmp(&first[10], shown_palette, 768), 0);
    EXPECT_EQ(std::memcmp(&first[778], video_memory(), 64000), 0);
    EXPECT_EQ(read_bytes(dir_ + "/screen1.sci"), first);
    // Beside each, the same picture as a PNG (read by libpng): every pixel its palette colour.
    RgbImage png;
    // The PNG scales 6 bits to the full range with v * 255 / 63, so 63 becomes 255 and 62 becomes
    // 250; the times 4 of convert would stop at 252.
    ASSERT_TRUE(read_png(dir_ + "/screen0.png", &png));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    for (int i = 0; i < kScreenBytes; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(png.rgb[i * 3 + c], shown_palette[video_memory()[i] * 3 + c] * 255 / 63) << i;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/screen1.png"));

    // A number is free only when neither of its files exists: a PNG kept alone keeps its number.
    // A gap is filled first; with all 99 names taken nothing is written or replaced.
    std::filesystem::remove(dir_ + "/screen0.sci");
    // Number 0 now has only its PNG, 1 has nothing, and 2 to 98 have one-byte files in upper case,
    // which must count as taken too. The next shot therefore gets 1 and returns an empty string
    // for success; the one after it finds no number and returns the reason.
    std::filesystem::remove(dir_ + "/screen1.sci");
    std::filesystem::remove(dir_ + "/screen1.png");
    for (int i = 2; i <= 98; ++i) write_bytes(dir_ + "/SCREEN" + std::to_string(i) + ".SCI", {'x'});
    EXPECT_EQ(take_screenshot(), "");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/screen0.sci"));
    EXPECT_EQ(read_bytes(dir_ + "/screen1.sci").size(), 64778u);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/screen1.png"));
    EXPECT_EQ(take_screenshot(), "no free screenshot name");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/screen99.sci"));
    for (int i = 2; i <= 98; ++i)
        ASSERT_EQ(read_bytes(dir_ + "/SCREEN" + std::to_string(i) + ".SCI").size(), 1u);
    palette = saved_palette;
    platform_shutdown();
}

}  // namespace
