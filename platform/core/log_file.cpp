/*
 * Text written to the stream goes on to a filebuf and its bytes are counted; when the count
 * reaches the limit at a line's end, the file is renamed and an empty one opened under the same
 * name. The constructor applies that rename to a file left with content. While no file is open,
 * writes report nothing taken.
 */
#include "platform/core/log_file.hpp"

namespace platform {
namespace fs = std::filesystem;

fs::path RotatingLogFile::previous_file(const fs::path& file) {
    fs::path previous = file;
    previous += ".1";
    return previous;
}

RotatingLogFile::RotatingLogFile(fs::path file, std::uintmax_t limit)
    : file_(std::move(file)), limit_(limit) {
    std::error_code ec;
    // For a missing file file_size gives the largest uintmax_t, which also passes `> 0`, so it is
    // `!ec` that skips the rename.
    if (fs::file_size(file_, ec) > 0 && !ec) fs::rename(file_, previous_file(file_), ec);
    out_.open(file_, std::ios::out | std::ios::binary | std::ios::trunc);
}

RotatingLogFile::~RotatingLogFile() { out_.close(); }

void RotatingLogFile::rotate() {
    out_.close();
    std::error_code ec;
    fs::rename(file_, previous_file(file_), ec);
    out_.open(file_, std::ios::out | std::ios::binary | std::ios::trunc);
    written_ = 0;
}

std::streamsize RotatingLogFile::xsputn(const char* s, std::streamsize n) {
    if (!out_.is_open()) return 0;
    std::streamsize done = 0;
    while (done < n) {
        // Up to and with the next line break, so that a rotation falls between lines.
        std::streamsize end = done;
        while (end < n && s[end] != '\n') ++end;
        if (end < n) ++end;
        const std::streamsize put = out_.sputn(s + done, end - done);
        written_ += static_cast<std::uintmax_t>(put);
        if (put != end - done) return done + put;
        done = end;
        // Tested once the line is out, so a file may pass the limit: with limit 10 and 8 bytes
        // written, a line of 5 makes 13, then rotates.
        if (s[end - 1] == '\n' && written_ >= limit_) rotate();
    }
    return done;
}

RotatingLogFile::int_type RotatingLogFile::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int RotatingLogFile::sync() { return out_.pubsync(); }

}  // namespace platform
