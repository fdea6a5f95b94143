// A fresh temporary directory made current for the lifetime of the object.
#pragma once

#include <filesystem>
#include <string>

class SoundTestDir {
public:
    SoundTestDir();
    ~SoundTestDir();
    SoundTestDir(const SoundTestDir&) = delete;
    SoundTestDir& operator=(const SoundTestDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
