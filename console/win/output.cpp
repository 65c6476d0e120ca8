// The screen's bytes: VT sequences written as they are where the console
// processes them (Windows 10 and later, wine), or carried out with the
// console API where it does not. Rows 1 and 2 are the top of the visible
// window, not of the scroll-back buffer.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/win/size_watch.h"
#include "console/win/vt_pieces.h"
#include "console/win/win.h"

namespace {

bool to_console;
bool console_does_vt;
bool writing_caret_c;
// The colour in effect at the start: a clear fills with it.
WORD found_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// The reader of a pipe has gone: with the break's Ctrl-C, it may be the
// rest of the pipeline that died of it.
bool reader_gone(DWORD error)
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

[[noreturn]] void fail_output(DWORD error)
{
    // A noted break outranks the write error, and a "^C" that cannot be
    // written is no error of its own.
    if (writing_caret_c) {
        give_back();
        std::exit(255);
    }
    if (reader_gone(error) ? break_noted_within_grace() : break_noted())
        act_on_break();
    give_back();
    std::string message = "starship-clock: cannot write to the terminal: ";
    char reason[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r' || reason[length - 1] == '.'))
        --length;
    if (length == 0)
        message += "error " + std::to_string(error);
    else
        message.append(reason, length);
    message += "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    std::exit(1);
}

void write_all(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output_handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            fail_output(GetLastError());
        if (written == 0)
            fail_output(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
}

bool window(CONSOLE_SCREEN_BUFFER_INFO& info)
{
    return GetConsoleScreenBufferInfo(output_handle(), &info) != 0;
}

// The few sequences of the screen writer, carried out with the console API.
void send_through_the_api(std::string_view bytes)
{
    while (!bytes.empty()) {
        VtPiece piece{};
        bytes.remove_prefix(next_vt_piece(bytes, piece));
        CONSOLE_SCREEN_BUFFER_INFO info{};
        switch (piece.kind) {
        case VtPiece::text:
            write_all(piece.bytes);
            break;
        case VtPiece::position:
            if (window(info))
                SetConsoleCursorPosition(output_handle(),
                                         {static_cast<SHORT>(info.srWindow.Left + piece.column - 1),
                                          static_cast<SHORT>(info.srWindow.Top + piece.row - 1)});
            break;
        case VtPiece::clear:
            if (window(info)) {
                const COORD top_left{info.srWindow.Left, info.srWindow.Top};
                const DWORD cells = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1) *
                                    static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
                DWORD done = 0;
                FillConsoleOutputCharacterA(output_handle(), ' ', cells, top_left, &done);
                FillConsoleOutputAttribute(output_handle(), found_attributes, cells, top_left, &done);
                SetConsoleCursorPosition(output_handle(), top_left);
            }
            break;
        }
    }
}

} // namespace

void output_start(bool output_is_console, bool vt)
{
    to_console = output_is_console;
    console_does_vt = vt;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (to_console && window(info))
        found_attributes = info.wAttributes;
}

std::string_view backend_line_end()
{
    return "\r\n";
}

void backend_send(std::string_view bytes)
{
    if (to_console && !console_does_vt)
        send_through_the_api(bytes);
    else
        write_all(bytes);
}

void backend_line_shown()
{
    backend_act_on_noted_break();
}

// Asking the console is a round trip to it (under wine as long as a row's
// write): the size is asked again only when it is this old.
void backend_screen_size(int& columns, int& rows)
{
    constexpr ULONGLONG size_age_ms = 250;
    static int known_columns = 80;
    static int known_rows = 25;
    static ULONGLONG asked = 0;
    const ULONGLONG now = GetTickCount64();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    static SizeWatch watch{};
    if (to_console && (asked == 0 || now - asked >= size_age_ms) && window(info)) {
        known_columns = info.srWindow.Right - info.srWindow.Left + 1;
        known_rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        asked = now;
        // A window of another size shows the display's rows wrapped or cut
        // and leaves stale pieces of them: draw it anew.
        if (size_changed(watch, known_columns, known_rows))
            screen_redraw_all();
    }
    columns = known_columns;
    rows = known_rows;
}

void act_on_break()
{
    keys_discard();
    screen_discard();
    if (input_is_console())
        FlushConsoleInputBuffer(input_handle());
    writing_caret_c = true;
    screen_write_line_now("^C");
    give_back();
    std::exit(255);
}
