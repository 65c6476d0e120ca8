// The screen's bytes: VT sequences written as they are where the console
// processes them (Windows 10 and later, wine), or carried out with the
// console API where it does not. Rows 1 and 2 are the top of the visible
// window, not of the scroll-back buffer.
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/win/pipe_reader.h"
#include "console/win/vt_pieces.h"
#include "console/win/win.h"

static_assert(error_broken_pipe == ERROR_BROKEN_PIPE && error_no_data == ERROR_NO_DATA &&
              error_pipe_not_connected == ERROR_PIPE_NOT_CONNECTED);

namespace {

// The colour in effect at the start: a clear fills with it.
WORD found_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// Asking the console is a round trip to it (under wine as long as a row's
// write): the size is asked again only when it is this old.
constexpr ULONGLONG size_age_ms = 250;
ScreenSize known_size{80, 25};
ULONGLONG size_asked_at;
bool size_asked;

// A VT send with its carriage return (below), kept from pass to pass.
std::string vt_send;

bool window(CONSOLE_SCREEN_BUFFER_INFO& info)
{
    return GetConsoleScreenBufferInfo(output_handle(), &info) != 0;
}

// Writes every byte; the error of a write that fails, or 0.
DWORD write_all(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output_handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return 0;
}

// The cursor's saved place, from the window's top left.
COORD saved_place{0, 0};

// The few sequences of the screen writer, carried out with the console API.
DWORD send_through_the_api(std::string_view bytes)
{
    while (!bytes.empty()) {
        VtPiece piece{};
        bytes.remove_prefix(next_vt_piece(bytes, piece));
        CONSOLE_SCREEN_BUFFER_INFO info{};
        switch (piece.kind) {
        case VtPiece::text:
            if (const DWORD error = write_all(piece.bytes))
                return error;
            break;
        case VtPiece::position:
            if (window(info))
                SetConsoleCursorPosition(output_handle(),
                                         {static_cast<SHORT>(info.srWindow.Left + piece.column - 1),
                                          static_cast<SHORT>(info.srWindow.Top + piece.row - 1)});
            break;
        case VtPiece::save:
            if (window(info))
                saved_place = {static_cast<SHORT>(info.dwCursorPosition.X - info.srWindow.Left),
                               static_cast<SHORT>(info.dwCursorPosition.Y - info.srWindow.Top)};
            break;
        case VtPiece::restore:
            if (window(info))
                SetConsoleCursorPosition(output_handle(), {static_cast<SHORT>(info.srWindow.Left + saved_place.X),
                                                           static_cast<SHORT>(info.srWindow.Top + saved_place.Y)});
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
    return 0;
}

} // namespace

void output_start()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_is_console() && window(info))
        found_attributes = info.wAttributes;
}

// The console notes no change of its window's size: it is asked.
ScreenSize backend_screen_size(bool)
{
    const ULONGLONG now = GetTickCount64();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_is_console() && (!size_asked || now - size_asked_at >= size_age_ms) && window(info)) {
        known_size = {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
        size_asked_at = now;
        size_asked = true;
    }
    return known_size;
}

// The console's write, or a pipe's, cannot be watched or cut short: it
// takes what it takes, by a deadline or not.
Sent backend_send_row(std::string_view bytes, bool)
{
    DWORD error = 0;
    if (output_is_console() && !output_does_vt()) {
        error = send_through_the_api(bytes);
    } else if (output_is_console() && !bytes.empty() && bytes.back() != '\n') {
        // Wine's console keeps the sequences it passes on as text in a
        // screen of its own, a cell a byte, and writes a line end of its own
        // where that text reaches the end of a row: a carriage return after
        // each send, where the cursor already stands at column 1, keeps that
        // row short.
        vt_send.assign(bytes);
        vt_send += '\r';
        error = write_all(vt_send);
    } else {
        error = write_all(bytes);
    }
    if (error != 0)
        return {0, Sent::failed, static_cast<long>(error)};
    return {bytes.size(), Sent::all, 0};
}

Sent backend_send_until(std::string_view bytes, Deadline)
{
    return backend_send_row(bytes, false);
}

bool backend_discard_output()
{
    return false; // the console shows what it is given at once
}

// A reader that has gone may have died of the break's own Ctrl-C.
bool backend_write_failure_may_be_noted(long error)
{
    return reader_gone(error);
}

void backend_report(std::string_view what, long error)
{
    std::string message(what);
    message += ": ";
    char reason[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(error), 0, reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r' || reason[length - 1] == '.'))
        --length;
    if (length == 0)
        message += "error " + std::to_string(error);
    else
        message.append(reason, length);
    message += "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
}
