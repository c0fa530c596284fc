// The key decoder on a fuzzed byte stream, with pauses (no byte for a
// while) at fuzzed places, against a reading of the key rules written here
// on its own: bytes outside escape sequences come out as themselves, CR and
// LF as Enter (CR LF as one), 0x7F and 0x08 as Backspace; ESC [ ... and
// ESC O ... up to a final byte are one extended key (ESC [ D and ESC O D the
// Left arrow), a byte that breaks a sequence off counts on its own; a lone
// Esc is key_escape.  Every key is a byte (0-255) or an extended key.  The
// reader over a file descriptor gives the same keys, then end of input for
// good, and reads nothing past the input.
//
// Input: byte 0 chooses the mode (bit 0: the rest is pairs of a byte and a
// flag whose bit 0 puts a pause after it; bit 1: also read it through
// key_read), the rest is the stream.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/posix/keys.h"

namespace {

constexpr int pause_mark = -1;
constexpr int any_extended = -1000;  // an extended key other than Left and Esc

std::vector<int> expected_keys(const std::vector<int>& events)
{
    std::vector<int> out;
    bool after_cr = false;
    // The end of the stream counts as a pause.
    auto event = [&](size_t j) { return j < events.size() ? events[j] : pause_mark; };
    auto plain = [&](int byte) {
        if (byte == '\n') {
            if (!after_cr)
                out.push_back(13);
        } else if (byte == '\r') {
            out.push_back(13);
        } else if (byte == 0x7F || byte == 0x08) {
            out.push_back(8);
        } else {
            out.push_back(byte);
        }
        after_cr = byte == '\r';
    };
    size_t i = 0;
    while (i < events.size()) {
        const int e = events[i];
        if (e == pause_mark) {
            ++i;
            continue;
        }
        if (e != 0x1B) {
            plain(e);
            ++i;
            continue;
        }
        after_cr = false;
        const int introducer = event(i + 1);
        if (introducer == pause_mark) {
            out.push_back(key_escape);
            i += 2;
            continue;
        }
        if (introducer != '[' && introducer != 'O') {
            out.push_back(key_escape);
            ++i;  // the byte after the Esc counts on its own
            continue;
        }
        size_t j = i + 2;
        if (introducer == '[' && event(j) == '[') {
            // ESC [ [ and one byte: the Linux console's function keys.
            const int f = event(j + 1);
            if (f >= 'A' && f <= 'E') {
                out.push_back(key_f1 + (f - 'A'));
                i = j + 2;
            } else if (f == pause_mark || (f >= 0x40 && f <= 0x7E)) {
                out.push_back(any_extended);
                i = j + 2;
            } else {
                out.push_back(any_extended);
                i = j + 1;
            }
            continue;
        }
        bool parameters = false;
        for (;;) {
            const int f = event(j);
            if (f == pause_mark) {
                out.push_back(any_extended);
                i = j + 1;
                break;
            }
            if (f >= 0x20 && f <= 0x3F) {
                parameters = true;
                ++j;
                continue;
            }
            if (f >= 0x40 && f <= 0x7E) {
                out.push_back(!parameters && f == 'D' ? dc_key_left : any_extended);
                i = j + 1;
                break;
            }
            out.push_back(any_extended);
            i = j;  // the breaking byte counts on its own
            break;
        }
    }
    return out;
}

std::string show(const std::vector<int>& keys)
{
    std::string out;
    for (size_t i = 0; i < keys.size() && i < 40; ++i)
        out += std::to_string(keys[i]) + " ";
    return out + "(" + std::to_string(keys.size()) + " keys)";
}

void take_all(key_decoder& d, std::vector<int>& keys)
{
    for (int n = 0;; ++n) {
        const int key = key_decoder_take(d);
        if (key == key_none)
            return;
        FUZZ_CHECK(n < 4, "the decoder gave more keys at once than it can hold");
        const bool byte = key >= 0 && key <= 255;
        const bool extended = key >= dc_key_extended && key <= dc_key_extended + 255;
        FUZZ_CHECK(byte || extended, "key out of range: " + std::to_string(key));
        keys.push_back(key);
    }
}

void check_same(const std::vector<int>& want, const std::vector<int>& got, const char* what)
{
    bool same = want.size() == got.size();
    for (size_t i = 0; same && i < want.size(); ++i) {
        if (want[i] == any_extended)
            same = got[i] >= dc_key_extended && got[i] != dc_key_left && got[i] != key_escape;
        else
            same = got[i] == want[i];
    }
    FUZZ_CHECK(same, std::string(what) + ": want " + show(want) + "\n  got  " + show(got));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::vector<int> events;
    std::string bytes;
    for (size_t i = 1; i < size; ++i) {
        events.push_back(data[i]);
        bytes.push_back(static_cast<char>(data[i]));
        if (mode & 1) {
            if (i + 1 < size && (data[i + 1] & 1))
                events.push_back(pause_mark);
            ++i;
        }
    }

    key_decoder decoder;
    std::vector<int> keys;
    for (int e : events) {
        if (e == pause_mark)
            key_decoder_finish(decoder);
        else
            key_decoder_push(decoder, static_cast<uint8_t>(e));
        take_all(decoder, keys);
    }
    key_decoder_finish(decoder);
    take_all(decoder, keys);
    FUZZ_CHECK(!key_decoder_after_escape(decoder), "an Esc is still pending after the end");
    check_same(expected_keys(events), keys, "decoder");

    if (mode & 2) {
        // The same bytes through the reader, from a file holding exactly them.
        const int fd = memfd_create("keys", 0);
        FUZZ_CHECK(fd >= 0, "memfd_create failed");
        FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
                   "writing the key file failed");
        FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0, "lseek failed");
        key_input_reset();
        std::vector<int> read_keys;
        for (size_t n = 0; n <= bytes.size() + 1; ++n) {
            const int key = key_read(fd);
            if (key == dc_key_end_of_input)
                break;
            read_keys.push_back(key);
        }
        std::vector<int> plain_events(bytes.begin(), bytes.end());
        for (int& e : plain_events)
            e = static_cast<uint8_t>(e);
        check_same(expected_keys(plain_events), read_keys, "key_read");
        FUZZ_CHECK(key_read(fd) == dc_key_end_of_input, "key_read gave a key after the end");
        FUZZ_CHECK(lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(bytes.size()),
                   "key_read did not read exactly the input");
        close(fd);
        key_input_reset();
    }
    return 0;
}
