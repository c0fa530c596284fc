// A path held in place, for the path layer and the file services: nothing on
// the way from a DOS path to the host's allocates.  A text that does not fit
// (dc_path_size bytes with its NUL: the most the host takes as one path) marks
// the buffer too long for good: it keeps what fitted before and takes
// nothing more, so its text is always a prefix of the whole path.  The host
// could not open such a path either, so its user reports ENAMETOOLONG.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include <daycount/platform/backend_limits.h>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

class dc_path_buffer {
public:
    // The most bytes it holds, its NUL included.
    static constexpr size_t capacity = dc_path_size;

    dc_path_buffer() { text_[0] = '\0'; }
    explicit dc_path_buffer(std::string_view text) : dc_path_buffer() { append(text); }
    dc_path_buffer(const dc_path_buffer& other) : dc_path_buffer() { *this = other; }
    dc_path_buffer& operator=(const dc_path_buffer& other)
    {
        length_ = other.length_;
        too_long_ = other.too_long_;
        std::memcpy(text_, other.text_, length_ + 1);
        return *this;
    }

    const char* c_str() const { return text_; }
    std::string_view view() const { return {text_, length_}; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool too_long() const { return too_long_; }
    char back() const { return length_ ? text_[length_ - 1] : '\0'; }

    dc_path_buffer& append(std::string_view more)
    {
        if (too_long_ || more.size() >= capacity - length_) {
            too_long_ = true;
            return *this;
        }
        std::memcpy(text_ + length_, more.data(), more.size());
        length_ += more.size();
        text_[length_] = '\0';
        return *this;
    }
    // `name` as the next component: a '/' first unless the text ends in one.
    dc_path_buffer& join(std::string_view name)
    {
        if (back() != '/')
            append("/");
        return append(name);
    }
    // Keeps the first `length` bytes (at most size()).
    void cut(size_t length)
    {
        if (length < length_) {
            length_ = length;
            text_[length_] = '\0';
        }
    }

    // For a path that could not even be read whole (a working directory
    // longer than dc_path_size).
    void mark_too_long() { too_long_ = true; }

private:
    size_t length_ = 0;
    bool too_long_ = false;
    char text_[capacity];
};

#pragma GCC visibility pop
