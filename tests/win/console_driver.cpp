// Drives the program from inside its console, where tmux under wine can
// only type whole key presses: it starts the program on its own console,
// writes input records into that console, raises control events there and
// reads the console's modes.
//
//   console_driver COMMANDS REPORT PROGRAM [ARGUMENT...]
//
// COMMANDS is a file the test appends lines to; each line is done once, in
// order:
//   start                        start PROGRAM (lines before it come first)
//   key DOWN VK SCAN CHAR STATE [REPEAT]
//                                one key record; numbers as in C (0x41),
//                                REPEAT its repeat count (1 if not given).
//                                Records joined by ";" on one line are
//                                written together, in one call
//   ctrl-c                       GenerateConsoleCtrlEvent to the console
//   ctrl-break                   CTRL_BREAK_EVENT delivered as Windows does
//                                it, by a thread of the program's own (wine
//                                turns GenerateConsoleCtrlEvent's into a
//                                SIGQUIT that no handler sees)
//   output-mode MODE             sets the screen buffer's mode
//   modes                        reports the modes as they are now
// REPORT gets one line for each report: "started", "modes IN OUT" (in hex),
// "raised ctrl-c", "status N" when the program has ended, then its modes
// after, "left" and the key presses still waiting in the console (each as
// CHAR*REPEAT, in hex), then "done".
// The driver ends with the program's status.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::wstring report_path;
HANDLE conin;
HANDLE conout;
PROCESS_INFORMATION program{};
bool started;

void report(const std::string& line)
{
    const HANDLE file = CreateFileW(report_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        std::exit(120);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void report_modes()
{
    DWORD in = 0;
    DWORD out = 0;
    GetConsoleMode(conin, &in);
    GetConsoleMode(conout, &out);
    char line[64];
    std::snprintf(line, sizeof line, "modes %lx %lx", static_cast<unsigned long>(in), static_cast<unsigned long>(out));
    report(line);
}

// The driver outlives the events it raises for the program.
BOOL WINAPI on_control(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

void start(wchar_t* command_line)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program))
        std::exit(121);
    started = true;
    report("started");
}

INPUT_RECORD key_record(const std::string& fields)
{
    unsigned long value[6] = {0, 0, 0, 0, 0, 1};
    const char* from = fields.c_str();
    char* end = nullptr;
    int given = 0;
    for (; given < 6; ++given) {
        value[given] = std::strtoul(from, &end, 0);
        if (end == from)
            break;
        from = end;
    }
    while (*from == ' ')
        ++from;
    if (given < 5 || *from != '\0')
        std::exit(122);
    const auto [down, virtual_key, scan, character, state, repeat] = value;
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down != 0;
    record.Event.KeyEvent.wRepeatCount = static_cast<WORD>(repeat);
    record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(virtual_key);
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(scan);
    record.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(character);
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// One call for all of a line's records: the program finds them waiting
// together, as it finds a character of several code points that is typed.
void inject_keys(const std::string& line)
{
    INPUT_RECORD records[16];
    DWORD count = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = line.find(';', at);
        if (count == 16)
            std::exit(122);
        records[count++] = key_record(line.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(conin, records, count, &written) || written != count)
        std::exit(123);
}

// The key presses left waiting in the console, unread.
void report_left()
{
    std::string line = "left";
    INPUT_RECORD records[64];
    DWORD peeked = 0;
    if (PeekConsoleInputW(conin, records, 64, &peeked))
        for (DWORD i = 0; i < peeked; ++i) {
            const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            if (records[i].EventType != KEY_EVENT || !key.bKeyDown)
                continue;
            char text[32];
            std::snprintf(text, sizeof text, " %x*%u", static_cast<unsigned>(key.uChar.UnicodeChar),
                          static_cast<unsigned>(key.wRepeatCount));
            line += text;
        }
    report(line);
}

// What Windows does for a control event: a thread of the program's own
// runs kernelbase's CtrlRoutine, which calls the program's handlers.
void ctrl_break()
{
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
    if (routine == nullptr || !started)
        std::exit(124);
    const HANDLE thread = CreateRemoteThread(program.hProcess, nullptr, 0, routine,
                                             reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_BREAK_EVENT)), 0,
                                             nullptr);
    if (thread == nullptr)
        std::exit(125);
    CloseHandle(thread);
    report("raised ctrl-break");
}

void run_command(const std::string& line, wchar_t* command_line)
{
    if (line == "start")
        start(command_line);
    else if (line.rfind("key ", 0) == 0)
        inject_keys(line.substr(4));
    else if (line == "ctrl-c" && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        report("raised ctrl-c");
    else if (line == "ctrl-break")
        ctrl_break();
    else if (line.rfind("output-mode ", 0) == 0)
        SetConsoleMode(conout, std::strtoul(line.c_str() + 12, nullptr, 0));
    else if (line == "modes")
        report_modes();
    else if (!line.empty())
        std::exit(126);
}

// The lines added to COMMANDS since the last look, each without its end.
std::string new_lines(const std::wstring& path, LONGLONG& done)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    LARGE_INTEGER at{};
    at.QuadPart = done;
    char buffer[4096];
    DWORD read = 0;
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            text.append(buffer, read);
    CloseHandle(file);
    // Only whole lines: the test may be halfway through writing one.
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos)
        return {};
    text.resize(end + 1);
    done += static_cast<LONGLONG>(text.size());
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 127;
    const std::wstring commands = argv[1];
    report_path = argv[2];
    // The rest of the command line, as it was given, is the program's.
    wchar_t* command_line = GetCommandLineW();
    for (int skipped = 0; skipped < 3; ++skipped) {
        bool quoted = false;
        while (*command_line != L'\0' && (quoted || (*command_line != L' ' && *command_line != L'\t'))) {
            if (*command_line == L'"')
                quoted = !quoted;
            ++command_line;
        }
        while (*command_line == L' ' || *command_line == L'\t')
            ++command_line;
    }
    conin = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    conout = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    SetConsoleCtrlHandler(on_control, TRUE);
    LONGLONG done = 0;
    for (;;) {
        const std::string lines = new_lines(commands, done);
        std::size_t at = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at);
            std::string line = lines.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            run_command(line, command_line);
            at = end + 1;
        }
        if (started && WaitForSingleObject(program.hProcess, 10) == WAIT_OBJECT_0)
            break;
        if (!started)
            Sleep(10);
    }
    DWORD status = 0;
    GetExitCodeProcess(program.hProcess, &status);
    report("status " + std::to_string(status));
    report_modes();
    report_left();
    report("done");
    return static_cast<int>(status);
}
