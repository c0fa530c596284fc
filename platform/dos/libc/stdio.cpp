// Standard output and error on DOS's handles 1 and 2, in DOS's text form
// (each "\n" goes out as CR LF).  Standard error is written at the end of
// every call; standard output too while it is the console, and in blocks
// when it is a file or a device that is not the console, since each DOS
// call costs.  A write DOS refuses or cuts short marks the stream (ferror)
// and sets errno.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format.h"
#include "platform/dos/dos_calls.h"

struct FILE {
    uint16_t handle;
    bool error = false;
    enum { not_asked, console, other } kind = not_asked;
    bool flush_each_call;  // or only when the buffer is full
    size_t used = 0;
    char buffer[256];
};

namespace {

FILE standard_output{1, false, FILE::not_asked, false, 0, {}};
FILE standard_error{2, false, FILE::not_asked, true, 0, {}};

int flush(FILE& f)
{
    for (size_t done = 0; done < f.used;) {
        uint16_t written = 0;
        int error = dos_write(f.handle, f.buffer + done, static_cast<uint16_t>(f.used - done), written);
        if (error || written == 0) {
            errno = error ? error : ENOSPC;
            f.error = true;
            f.used = 0;
            return EOF;
        }
        done += written;
    }
    f.used = 0;
    return 0;
}

void store(FILE& f, char c)
{
    if (f.used == sizeof f.buffer)
        flush(f);
    f.buffer[f.used++] = c;
}

void write_text(FILE& f, const char* bytes, size_t n)
{
    if (f.kind == FILE::not_asked) {
        f.kind = dos_is_console_output(f.handle) ? FILE::console : FILE::other;
        f.flush_each_call = f.flush_each_call || f.kind == FILE::console;
    }
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n')
            store(f, '\r');
        store(f, bytes[i]);
    }
}

// The end of one call: 0, or EOF when the stream failed in it.
int end_call(FILE& f, bool failed_before)
{
    if (f.flush_each_call)
        flush(f);
    return f.error && !failed_before ? EOF : 0;
}

struct stream_sink : format_sink {
    FILE* stream;
};

void put_in_stream(format_sink& sink, const char* bytes, size_t n)
{
    write_text(*static_cast<stream_sink&>(sink).stream, bytes, n);
}

}  // namespace

extern "C" {

FILE* const stdout = &standard_output;
FILE* const stderr = &standard_error;

int vfprintf(FILE* stream, const char* format, va_list args)
{
    bool failed_before = stream->error;
    stream_sink sink;
    sink.put = put_in_stream;
    sink.stream = stream;
    size_t length = format_to(sink, format, args);
    return end_call(*stream, failed_before) == EOF ? -1 : static_cast<int>(length);
}

int fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vfprintf(stream, format, args);
    va_end(args);
    return length;
}

int printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vfprintf(stdout, format, args);
    va_end(args);
    return length;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    bool failed_before = stream->error;
    write_text(*stream, static_cast<const char*>(data), size * count);
    return end_call(*stream, failed_before) == EOF ? 0 : count;
}

int fputs(const char* s, FILE* stream)
{
    bool failed_before = stream->error;
    write_text(*stream, s, strlen(s));
    return end_call(*stream, failed_before);
}

int puts(const char* s)
{
    bool failed_before = stdout->error;
    write_text(*stdout, s, strlen(s));
    write_text(*stdout, "\n", 1);
    return end_call(*stdout, failed_before);
}

int fputc(int c, FILE* stream)
{
    bool failed_before = stream->error;
    char byte = static_cast<char>(c);
    write_text(*stream, &byte, 1);
    return end_call(*stream, failed_before) == EOF ? EOF : static_cast<unsigned char>(byte);
}

int fflush(FILE* stream)
{
    if (!stream) {
        int out = fflush(stdout);
        return fflush(stderr) == EOF ? EOF : out;
    }
    return flush(*stream);
}

int ferror(FILE* stream) { return stream->error; }

}  // extern "C"
