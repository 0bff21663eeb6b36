// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name = "") const { return (root / name).string(); }
    static std::string Read(const std::string& path);
    static void Write(const std::string& path, const std::string& content);

private:
    std::filesystem::path root;
};
