// The window kit and the tty renderer under Google Benchmark, and the same
// result window drawn with ncurses in the same binary for comparison.
//
// The comparison that counts is kit_draw_and_take_down against
// ncurses_draw_and_take_down: each puts the 8 x 34 result window (frame,
// shadow, seven texts) on an 80 x 25 terminal that shows a blank screen,
// brings the terminal up to date with one write to /dev/null, then takes the
// window down and brings the terminal up to date again.  Each side thus
// composes, diffs and writes the same picture every iteration.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/posix/render_bytes.h"

namespace {

// The result window of a run for 25 December 1995, written exactly as the
// utility writes it.
void compose_result_window(text_window& win)
{
    win_create(win, 25, 5, 56, 11, 1, 15, 2, 3);
    win_puts(win, 1, 6, 1, 11, "V");
    win_puts(win, 2, 6, 1, 11, "2.0");
    win_puts(win, 22, 6, 1, 12, "ZUR//Czedi");
    win_puts(win, place_centre, 1, 1, 15, "Calender Date");
    win_printf(win, place_centre, 2, 1, 14, "%s  %2d-%02d-%d", "Monday", 12, 25, 1995);
    win_puts(win, place_centre, 4, 1, 15, "Netmail Day");
    win_printf(win, place_centre, 5, 1, 14, "%ld", 3280L);
}

int dev_null()
{
    static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// ---- the kit ----------------------------------------------------------------

void kit_result_window(benchmark::State& state)
{
    console_reset();
    for (auto _ : state) {
        text_window win{};
        compose_result_window(win);
        win_show(win);
        win_free(win);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(kit_result_window);

void kit_win_puts_shown(benchmark::State& state)
{
    console_reset();
    text_window win{};
    compose_result_window(win);
    win_show(win);
    for (auto _ : state) {
        win_puts(win, place_centre, 4, 1, 15, "Netmail Day");
        benchmark::ClobberMemory();
    }
    win_free(win);
}
BENCHMARK(kit_win_puts_shown);

void kit_scr_puts(benchmark::State& state)
{
    console_reset();
    for (auto _ : state) {
        scr_puts(48, 11, 1, 12, "ZUR//Czedi");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(kit_scr_puts);

// The console model showing the whole result screen, as a run leaves it.
void result_screen()
{
    console_reset();
    con_clear();
    text_window win{};
    compose_result_window(win);
    win_show(win);
    win.shown = 0;  // stays on the screen
    win_free(win);
    con_window(1, 1, con_screen_width, con_screen_height);
    con_goto(1, 22);
}

// One flush of the whole result screen into a buffer, from a terminal whose
// contents are unknown: every cell is drawn.
void tty_flush_unknown(benchmark::State& state)
{
    result_screen();
    std::vector<char> out(tty_flush_capacity);
    size_t bytes = 0;
    for (auto _ : state) {
        tty_view view{};
        bytes = tty_render(view, dc_console, tty_flush{}, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(tty_flush_unknown);

// The same after the screen was cleared, as the program's first flush is:
// the terminal is cleared and only the window's cells are drawn.
void tty_flush_cleared(benchmark::State& state)
{
    result_screen();
    std::vector<char> out(tty_flush_capacity);
    tty_flush cleared;
    cleared.clear = true;
    size_t bytes = 0;
    for (auto _ : state) {
        tty_view view{};
        bytes = tty_render(view, dc_console, cleared, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(tty_flush_cleared);

void kit_draw_and_take_down(benchmark::State& state)
{
    console_reset();
    con_open_on(dc_render_mode::tty, dev_null());
    con_clear();
    con_flush();
    for (auto _ : state) {
        text_window win{};
        compose_result_window(win);
        win_show(win);
        con_flush();
        win_free(win);
        con_flush();
    }
    con_close();
    console_reset();
}
BENCHMARK(kit_draw_and_take_down);

// ---- ncurses ----------------------------------------------------------------

enum pair_number : short { body_pair = 1, version_pair, maker_pair, value_pair, shadow_pair };

SCREEN* curses_screen = nullptr;

SCREEN* open_curses()
{
    static SCREEN* screen = [] {
        std::setlocale(LC_ALL, "C.UTF-8");  // the double lines and blocks as UTF-8
        setenv("TERM", "xterm-256color", 1);
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        FILE* out = std::fopen("/dev/null", "w");
        FILE* in = std::fopen("/dev/null", "r");
        SCREEN* s = newterm("xterm-256color", out, in);
        if (!s)
            return s;
        set_term(s);
        typeahead(-1);
        curs_set(0);
        start_color();
        // The PC colours of the kit's window in ANSI numbering.
        init_pair(body_pair, 15, COLOR_BLUE);
        init_pair(version_pair, 14, COLOR_BLUE);
        init_pair(maker_pair, 9, COLOR_BLUE);
        init_pair(value_pair, 11, COLOR_BLUE);
        init_pair(shadow_pair, 8, COLOR_BLACK);
        clear();
        refresh();
        curses_screen = s;
        return s;
    }();
    return screen;
}

// The centring column of the kit's placement, in a 30-column interior that
// starts on window column 1.
int centred(const char* text)
{
    int length = static_cast<int>(std::strlen(text));
    int o = 29 / 2 - (length - 1) / 2;
    return 1 + (o < 0 ? 0 : o);
}

void put(WINDOW* w, int row, int column, short pair, const char* text)
{
    wattr_set(w, A_NORMAL, pair, nullptr);
    mvwaddstr(w, row, column, text);
}

// The result window: a 7 x 32 framed body with a shadow two columns wide on
// its right and one row below, at screen column 25, row 5.
struct curses_window {
    WINDOW* whole;
    WINDOW* body;
};

curses_window draw_curses_window()
{
    WINDOW* whole = newwin(8, 34, 4, 24);
    WINDOW* body = derwin(whole, 7, 32, 0, 0);
    wbkgdset(body, static_cast<chtype>(COLOR_PAIR(body_pair)) | ' ');
    werase(body);
    wborder_set(body, WACS_D_VLINE, WACS_D_VLINE, WACS_D_HLINE, WACS_D_HLINE,
                WACS_D_ULCORNER, WACS_D_URCORNER, WACS_D_LLCORNER, WACS_D_LRCORNER);

    cchar_t block;
    setcchar(&block, L"\u2588", A_NORMAL, shadow_pair, nullptr);
    mvwvline_set(whole, 1, 32, &block, 7);
    mvwvline_set(whole, 1, 33, &block, 7);
    mvwhline_set(whole, 7, 3, &block, 29);

    put(body, 6, 2, version_pair, "V");
    put(body, 6, 3, version_pair, "2.0");
    put(body, 6, 23, maker_pair, "ZUR");
    put(body, 6, 26, version_pair, "zedi");
    put(body, 1, centred("Calender Date"), body_pair, "Calender Date");
    char line[100];
    std::snprintf(line, sizeof line, "%s  %2d-%02d-%d", "Monday", 12, 25, 1995);
    put(body, 2, centred(line), value_pair, line);
    put(body, 4, centred("Netmail Day"), body_pair, "Netmail Day");
    std::snprintf(line, sizeof line, "%ld", 3280L);
    put(body, 5, centred(line), value_pair, line);
    return {whole, body};
}

void free_curses_window(curses_window& w)
{
    delwin(w.body);
    delwin(w.whole);
}

void ncurses_draw_and_take_down(benchmark::State& state)
{
    if (!open_curses()) {
        state.SkipWithError("newterm failed");
        return;
    }
    for (auto _ : state) {
        curses_window w = draw_curses_window();
        wnoutrefresh(w.whole);
        doupdate();
        free_curses_window(w);
        touchwin(stdscr);
        wnoutrefresh(stdscr);
        doupdate();
    }
}
BENCHMARK(ncurses_draw_and_take_down);

// Composing only: the window into ncurses' virtual screen, no terminal update.
void ncurses_result_window(benchmark::State& state)
{
    if (!open_curses()) {
        state.SkipWithError("newterm failed");
        return;
    }
    for (auto _ : state) {
        curses_window w = draw_curses_window();
        wnoutrefresh(w.whole);
        free_curses_window(w);
    }
    touchwin(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
}
BENCHMARK(ncurses_result_window);

// Google Benchmark's console report, keeping each benchmark's CPU time per
// iteration (the median when repetitions are asked for).
class recording_reporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    std::map<std::string, double> cpu_ns;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            double ns = run.GetAdjustedCPUTime() * unit_ns(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    medians[name] = ns;
            } else {
                cpu_ns[name] = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        for (const auto& [name, ns] : medians)
            cpu_ns[name] = ns;
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> medians;

    static double unit_ns(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
};

// "kit vs ncurses: N.N x faster" for a pair of benchmarks that both ran.
void print_ratio(const recording_reporter& report, const char* kit, const char* curses,
                 const char* what)
{
    auto k = report.cpu_ns.find(kit);
    auto c = report.cpu_ns.find(curses);
    if (k == report.cpu_ns.end() || c == report.cpu_ns.end() || k->second <= 0)
        return;
    std::printf("kit vs ncurses%s: %.1f x faster (%s %.0f ns, %s %.0f ns)\n", what,
                c->second / k->second, kit, k->second, curses, c->second);
}

}  // namespace

int main(int argc, char** argv)
{
    // Colours only on a terminal, and not when asked for none.
    bool colour = isatty(1);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_color=false") == 0)
            colour = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    recording_reporter report(colour ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    if (curses_screen) {
        endwin();
        delscreen(curses_screen);
    }
    std::fflush(stdout);
    print_ratio(report, "kit_result_window", "ncurses_result_window",
                " (composing the window only)");
    print_ratio(report, "kit_draw_and_take_down", "ncurses_draw_and_take_down", "");
    return 0;
}
