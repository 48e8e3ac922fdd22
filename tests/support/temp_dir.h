#pragma once

#include <filesystem>
#include <string>

namespace configqx::testing {

// A fresh directory made the current one for the life of the object, so
// that the program's launcher files land there.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names in the directory, sorted.
    std::string listing() const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The names in `folder`, sorted, joined by blanks.
std::string listing_of(const std::filesystem::path& folder);

}  // namespace configqx::testing
