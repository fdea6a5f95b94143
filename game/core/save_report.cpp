#include "game/core/save_report.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kScreenLineChars = 40;  // 320 pixels of the 8-pixel font

// The reasons a player meets, in his words; any other as the system says it.
std::string short_reason(int error) {
    switch (error) {
        case ENOSPC: return "disk full";
        case EDQUOT: return "quota full";
        case EROFS: return "read-only disk";
        case EACCES:
        case EPERM: return "no permission";
        default: break;
    }
    std::string text = std::strerror(error);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string report_failed_save(const std::string& file, int error) {
    std::fflush(stdout);
    std::fprintf(stderr, "QZ: cannot save %s: %s\n", file.c_str(), std::strerror(error));
    std::fflush(stderr);
    std::string line = file + " not saved: " + short_reason(error);
    if (line.size() > kScreenLineChars) line.resize(kScreenLineChars);
    return line;
}
