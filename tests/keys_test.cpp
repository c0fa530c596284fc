// Keys: the decoder as a table of byte streams, a model check over random
// streams of whole keys, the reader over a pipe and through con_read_line,
// and the reader on a real pseudo-terminal (input mode from the first wait
// to the end of the run, typed-ahead input kept unechoed, lone Esc, Ctrl-D,
// a signal while waiting, a resize and a return to the foreground while
// waiting).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>

#include "platform/core/console_state.h"
#include "platform/posix/keys.h"

namespace {

std::vector<int> decode(const std::string& bytes)
{
    key_decoder decoder;
    std::vector<int> keys;
    auto drain = [&] {
        for (int key; (key = key_decoder_take(decoder)) != key_none;)
            keys.push_back(key);
    };
    for (char byte : bytes) {
        key_decoder_push(decoder, static_cast<uint8_t>(byte));
        drain();
    }
    key_decoder_finish(decoder);
    drain();
    return keys;
}

struct stream_case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

TEST(KeysDecoder, ByteStreamsGiveTheirKeys)
{
    const std::vector<stream_case> cases = {
        {"plain bytes", "a9\xe9", {'a', '9', 0xE9}},
        {"NUL is a byte", std::string("\0", 1), {0}},
        {"CR", "\r", {13}},
        {"LF", "\n", {13}},
        {"CR LF is one Enter", "\r\n", {13}},
        {"CR CR", "\r\r", {13, 13}},
        {"LF CR", "\n\r", {13, 13}},
        {"CR LF LF", "\r\n\n", {13, 13}},
        {"lines", "12\r\n25\n", {'1', '2', 13, '2', '5', 13}},
        {"DEL", "\x7f", {8}},
        {"BS", "\b", {8}},
        {"CSI left", "\x1b[D", {dc_key_left}},
        {"SS3 left", "\x1bOD", {dc_key_left}},
        {"left between digits", "9\x1b[D5", {'9', dc_key_left, '5'}},
        {"ctrl-left is not left", "\x1b[1;5D", {key_unknown}},
        {"numbered left is not left", "\x1b[2D", {key_unknown}},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1bOH\x1b[F", {dc_key_up, dc_key_down, dc_key_right, dc_key_home, dc_key_end}},
        {"delete", "\x1b[3~", {key_delete}},
        {"F1 by SS3", "\x1bOP", {key_f1}},
        {"F5 and F12", "\x1b[15~\x1b[24~", {key_f1 + 4, key_f12}},
        {"Linux console F1", "\x1b[[A", {key_f1}},
        {"private CSI", "\x1b[?1;2c", {key_unknown}},
        {"modified SS3", "\x1bO5P", {key_unknown}},
        {"lone Esc at the end", "\x1b", {key_escape}},
        {"Esc then a letter", "\x1bx", {key_escape, 'x'}},
        {"Esc Esc sequence", "\x1b\x1b[D", {key_escape, dc_key_left}},
        {"Esc then Enter", "\x1b\r\n", {key_escape, 13}},
        {"end inside CSI", "\x1b[1;", {key_unknown}},
        {"end after ESC O", "\x1bO", {key_unknown}},
        {"Enter breaks off a CSI", "\x1b[1\r\n", {key_unknown, 13}},
        {"DEL breaks off a CSI", "\x1b[\x7f", {key_unknown, 8}},
        {"Enter breaks off ESC [ [", "\x1b[[\n", {key_unknown, 13}},
        {"CR, a sequence, LF", "\r\x1b[D\n", {13, dc_key_left, 13}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(decode(each.bytes), each.keys) << each.name;
}

// Streams of whole keys in random order decode to exactly their keys.  Two
// joins merge bytes and are left out: CR before LF, Esc before '[' or 'O'.
TEST(KeysDecoder, RandomStreamsOfWholeKeysDecodeToThoseKeys)
{
    const std::vector<stream_case> tokens = {
        {"", "a", {'a'}},          {"", "[", {'['}},          {"", "O", {'O'}},
        {"", "\r", {13}},          {"", "\n", {13}},          {"", "\r\n", {13}},
        {"", "\x7f", {8}},         {"", "\b", {8}},           {"", "\x1b[D", {dc_key_left}},
        {"", "\x1bOD", {dc_key_left}}, {"", "\x1b[1;5D", {key_unknown}},
        {"", "\x1b[3~", {key_delete}}, {"", "\x1bOP", {key_f1}}, {"", "\x1b", {key_escape}},
        {"", "\x1b[[B", {key_f1 + 1}}, {"", "\xcd", {0xCD}},
    };
    std::mt19937 random(1987);
    std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
    for (int run = 0; run < 2000; ++run) {
        std::string bytes;
        std::vector<int> keys;
        for (int n = 0; n < 30; ++n) {
            const stream_case& token = tokens[pick(random)];
            char last = bytes.empty() ? 0 : bytes.back();
            char first = token.bytes[0];
            if ((last == '\r' && first == '\n') || (last == '\x1b' && (first == '[' || first == 'O')))
                continue;
            bytes += token.bytes;
            keys.insert(keys.end(), token.keys.begin(), token.keys.end());
        }
        ASSERT_EQ(decode(bytes), keys) << "run " << run;
    }
}

// ---- the reader over a pipe --------------------------------------------------

class KeysPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        ASSERT_EQ(pipe(fds), 0);
    }
    void TearDown() override
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    void send_and_close(const std::string& bytes)
    {
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST_F(KeysPipe, ReadsKeyByKeyThenEndOfInputForGood)
{
    send_and_close("12\r\n9\x1b[D5\x1b[1");
    std::vector<int> keys;
    for (int i = 0; i < 10; ++i)
        keys.push_back(key_read(fds[0]));
    EXPECT_EQ(keys, (std::vector<int>{'1', '2', 13, '9', dc_key_left, '5', key_unknown,
                                      dc_key_end_of_input, dc_key_end_of_input, dc_key_end_of_input}));
}

// The console's default key source is standard input through the reader.
TEST_F(KeysPipe, ReadLineReadsStandardInputByDefault)
{
    send_and_close("12\n25\r\n\x7f" "9\x1b[D95\n7");
    int saved_input = dup(0);
    dup2(fds[0], 0);
    std::vector<std::string> lines;
    char buffer[8];
    for (int i = 0; i < 4; ++i) {
        buffer[0] = 3;
        const char* text = con_read_line(buffer);
        lines.push_back(text ? text : "(end)");
    }
    dup2(saved_input, 0);
    close(saved_input);
    EXPECT_EQ(lines, (std::vector<std::string>{"12", "25", "95", "(end)"}));
}

// ---- the reader on a terminal ----------------------------------------------

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class KeysTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            GTEST_SKIP() << "no pseudo-terminals here";
        user = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(user, 0);
        ASSERT_EQ(tcgetattr(user, &before), 0);
        ASSERT_TRUE(before.c_lflag & ICANON);
        ASSERT_TRUE(before.c_lflag & ECHO);
    }
    void TearDown() override
    {
        con_close();  // the end of the run: the input mode is put back
        if (user >= 0)
            close(user);
        if (master >= 0)
            close(master);
    }
    void type(const std::string& bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits, without a clock, until the reader has put the terminal in its
    // input mode; false if it never does.
    bool until_waiting() const
    {
        termios now;
        for (long tries = 0; tries < (1L << 22); ++tries) {
            tcgetattr(user, &now);
            if (!(now.c_lflag & ICANON))
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Reads a key while the bytes are typed, as a user types them.
    int read_while_typing(const std::string& bytes, termios* during = nullptr)
    {
        int key = key_none;
        std::thread reader([&] { key = key_read(user); });
        bool waited = until_waiting();
        if (during)
            tcgetattr(user, during);
        type(waited ? bytes : bytes + "\n");
        reader.join();
        EXPECT_TRUE(waited) << "the reader never changed the input mode";
        return key;
    }
    std::string echoed() const
    {
        int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        std::string bytes;
        char chunk[256];
        for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<size_t>(n));
        fcntl(master, F_SETFL, flags);
        return bytes;
    }
    int master = -1, user = -1;
    termios before{};
};

// From the first wait to the end of the run: keys typed between two waits
// are neither echoed nor lost, and come in order.
TEST_F(KeysTerminal, InputModeFromTheFirstWaitToTheEndKeepingTypedAheadUnechoed)
{
    termios during;
    EXPECT_EQ(read_while_typing("xy", &during), 'x');
    EXPECT_FALSE(during.c_lflag & ECHO);
    EXPECT_TRUE(during.c_lflag & ISIG) << "Ctrl-C still interrupts";
    termios between;
    tcgetattr(user, &between);
    EXPECT_FALSE(between.c_lflag & (ECHO | ICANON)) << "the mode went away between two waits";
    type("z[D");
    EXPECT_EQ(key_read(user), 'y');
    EXPECT_EQ(key_read(user), 'z');
    EXPECT_EQ(key_read(user), dc_key_left);
    EXPECT_EQ(echoed(), "") << "keys are not echoed by the terminal";
    type("w");
    pollfd pending{user, POLLIN, 0};
    ASSERT_EQ(poll(&pending, 1, 10000), 1) << "the key never arrived";
    con_close();
    termios after;
    tcgetattr(user, &after);
    EXPECT_TRUE(same_settings(before, after));
    ASSERT_EQ(poll(&pending, 1, 0), 1) << "the typed-ahead key was discarded";
}

TEST_F(KeysTerminal, LoneEscIsIgnoredAndASequenceIsOneKey)
{
    EXPECT_EQ(read_while_typing("\x1b"), key_escape);
    EXPECT_EQ(read_while_typing("\x1b[D"), dc_key_left);
    EXPECT_EQ(read_while_typing("\x1bx"), key_escape);
    EXPECT_EQ(key_read(user), 'x');
}

TEST_F(KeysTerminal, EndOfFileCharacterEndsTheInput)
{
    EXPECT_EQ(read_while_typing(std::string("5") + static_cast<char>(before.c_cc[VEOF])), '5');
    EXPECT_EQ(key_read(user), dc_key_end_of_input);
    EXPECT_EQ(key_read(user), dc_key_end_of_input);
}

TEST_F(KeysTerminal, SignalWhileWaitingRestoresTheSettingsAndEndsByIt)
{
    pid_t child = fork();
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        console_reset();
        key_read(user);
        _exit(0);
    }
    EXPECT_TRUE(until_waiting());
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    termios after;
    tcgetattr(user, &after);
    EXPECT_TRUE(same_settings(before, after));
}

// con_get_key on a terminal as standard input, the tty renderer drawing on
// a pipe: what a resize and a return to the foreground do to the wait.
class KeysSession : public KeysTerminal {
protected:
    void SetUp() override
    {
        KeysTerminal::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(pipe(screen), 0);
        saved_input = dup(0);
        dup2(user, 0);
        con_open_on(dc_render_mode::tty, screen[1]);
        con_cursor(0);
        con_puts("entry");
    }
    void TearDown() override
    {
        if (saved_input >= 0) {
            con_close();
            dup2(saved_input, 0);
            close(saved_input);
            close(screen[0]);
            close(screen[1]);
        }
        KeysTerminal::TearDown();
    }
    // The next flush's bytes, waiting for them at most ten seconds.
    std::string drawn()
    {
        std::string bytes;
        pollfd ready{screen[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) == 1) {
            char chunk[8192];
            ssize_t n = read(screen[0], chunk, sizeof chunk);
            if (n > 0)
                bytes.assign(chunk, static_cast<size_t>(n));
        }
        return bytes;
    }
    int screen[2] = {-1, -1};
    int saved_input = -1;
};

TEST_F(KeysSession, ResizeWhileWaitingDrawsTheScreenAgainAndGivesTheResizeKey)
{
    std::atomic<int> key{key_none};
    std::thread reader([&] { key = con_get_key(); });
    ASSERT_TRUE(until_waiting());
    EXPECT_NE(drawn().find("entry"), std::string::npos) << "the first flush";
    kill(getpid(), SIGWINCH);
    reader.join();
    EXPECT_EQ(key, dc_key_resize);
    std::string again = drawn();
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << again;
    EXPECT_NE(again.find("entry"), std::string::npos) << again;
    type("7");
    EXPECT_EQ(con_get_key(), '7') << "the wait goes on as before";
}

// Back in the foreground the terminal may have another size: the caller is
// told as for a resize, after the whole screen was drawn again.
TEST_F(KeysSession, ReturnToTheForegroundDrawsTheScreenAgainAndGivesTheResizeKey)
{
    std::atomic<int> key{key_none};
    std::thread reader([&] { key = con_get_key(); });
    ASSERT_TRUE(until_waiting());
    EXPECT_NE(drawn().find("entry"), std::string::npos) << "the first flush";
    kill(getpid(), SIGCONT);
    reader.join();
    EXPECT_EQ(key, dc_key_resize);
    std::string again = drawn();
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << again;
    EXPECT_NE(again.find("entry"), std::string::npos) << again;
    termios now;
    tcgetattr(user, &now);
    EXPECT_FALSE(now.c_lflag & (ICANON | ECHO)) << "the input mode was not taken again";
    type("7");
    EXPECT_EQ(con_get_key(), '7');
}

}  // namespace
