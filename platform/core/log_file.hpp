#pragma once
// A log file that keeps itself small: past a size it becomes "<name>.1" (the one previous file
// kept, an older one replaced) and a new file starts. Only whole lines are ever split across
// the two. The previous run's log is kept the same way when a new run opens the file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

namespace platform {

class RotatingLogFile : public std::streambuf {
  public:
    // A megabyte is some ten minutes of play, and no phone or laptop notices two of them.
    static constexpr std::uintmax_t kDefaultLimit = 1u << 20;

    RotatingLogFile(std::filesystem::path file, std::uintmax_t limit = kDefaultLimit);
    ~RotatingLogFile() override;
    bool is_open() const { return out_.is_open(); }
    std::ostream& stream() { return stream_; }
    static std::filesystem::path previous_file(const std::filesystem::path& file);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    void rotate();

    std::filesystem::path file_;
    std::uintmax_t limit_;
    std::uintmax_t written_ = 0;
    std::filebuf out_;
    std::ostream stream_{this};
};

}  // namespace platform
