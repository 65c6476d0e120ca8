// The console's operations, over the screen writer, the keys and the
// platform's console; each acts on the notes at its own point (act.h).
#include "console/console.h"

#include "console/act.h"
#include "console/backend.h"
#include "console/keys.h"
#include "console/screen.h"

void console_start()
{
    backend_start();
    // The terminal is taken once this is its foreground job: read in the
    // background, the modes found would be those of the shell's line
    // editor, not the ones to give back.
    act_on_notes(Point::start);
}

void console_write(std::string_view text)
{
    screen_write(text);
}

void console_end_line()
{
    screen_end_line();
    send_collected();
    act_on_notes(Point::line_end);
}

void console_clear()
{
    // What changed before the clear is cleared with it.
    act_on_notes(Point::cursor_move);
    screen_clear();
    send_collected();
}

void console_goto(int column, int row)
{
    act_on_notes(Point::cursor_move);
    screen_goto(column, row);
}

char key_read()
{
    act_on_notes(Point::key_read);
    char key = 0;
    if (keys_take_second_part(key))
        return key;
    // What has been written shows before the wait for a key.
    send_collected();
    for (;;) {
        switch (keys_read(key)) {
        case KeyEnd::key:
            act_on_notes(Point::key_read);
            return key;
        case KeyEnd::noted:
            act_on_notes(Point::key_read);
            break;
        case KeyEnd::ended:
            act_on_end_of_input();
            return '\x04'; // the end of input stands in for a key
        }
    }
}

bool key_waiting()
{
    act_on_notes(Point::key_test);
    return keys_waiting() || backend_key_waiting();
}

void wait_ms(int count)
{
    if (count <= 0)
        return;
    const Deadline deadline = backend_deadline_in(count);
    do
        act_on_notes(Point::wait);
    while (!backend_wait_until(deadline));
}

int console_finish(int status)
{
    send_collected();
    screen_end();
    act_on_notes(Point::end);
    backend_give_back();
    return status;
}

ClockTime read_time_of_day()
{
    return backend_time_of_day();
}
