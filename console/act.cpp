#include "console/act.h"

#include "console/backend.h"
#include "console/keys.h"
#include "console/notes.h"
#include "console/screen.h"

namespace {

// A terminal that went away is followed by its SIGHUP, from the kernel or
// from the shell, and a pipeline's reader that died of Ctrl-C by the
// program's own: this long they may take to come.
constexpr int grace_ms = 250;

// Sent on with bg while SIGTTOU is ignored: running on without the
// terminal's modes until fg, which sends a running job no SIGCONT.
bool running_in_background;

[[noreturn]] void act_on_break()
{
    keys_discard();
    screen_discard();
    // In the background the terminal, its input and its screen are the
    // shell's: the program only ends.
    if (!backend_in_background()) {
        backend_discard_typed_keys();
        screen_line_now("^C");
        // A "^C" that cannot be written is no error of its own: the break
        // ends the program all the same, and says nothing of the write.
        while (screen_send().how == Sent::noted)
            act_on_notes(Point::wait);
    }
    backend_give_back();
    backend_exit(255);
}

[[noreturn]] void act_on_ending(int signo)
{
    backend_give_back();
    backend_die_of(signo);
}

// Stops with signo, or as a background job does where signo is 0; whether
// the program was stopped and then continued.
bool stopped_and_continued(int signo)
{
    notes.continued = false;
    const bool stopped = signo != 0 ? backend_stop(signo) : backend_stop_in_background();
    return stopped && notes.continued.exchange(false);
}

// Stops as a background job does until this is the terminal's foreground
// job; what is noted meanwhile comes first: the shell's kill of a stopped
// job is a signal and a SIGCONT, and a break there ends the program at
// once. False when left in the background because the stop did not happen.
bool stop_while_in_background(bool& stopped)
{
    for (;;) {
        if (const int signo = notes.ending)
            act_on_ending(signo);
        if (!backend_in_background())
            return true;
        if (notes.break_key)
            act_on_break();
        notes.stop = 0; // a stop noted meanwhile is this one
        if (!stopped_and_continued(0))
            return false;
        stopped = true;
    }
}

// Back from a stop, or continued without one: the modes are taken again,
// but only once this is the terminal's foreground job. The screen is the
// display's again only if something else had it meanwhile.
void resume(bool stopped)
{
    notes.continued = false;
    running_in_background = !stop_while_in_background(stopped);
    if (running_in_background)
        return;
    if (backend_take_modes_after_stop())
        stopped = true;
    notes.resized = true; // as it may have meanwhile
    if (stopped)
        screen_redraw_all();
}

void act_on_signals()
{
    if (const int signo = notes.ending)
        act_on_ending(signo);
    if (const int signo = notes.stop ? notes.stop.exchange(0) : 0) {
        backend_give_back_modes();
        resume(stopped_and_continued(signo));
    }
    // Also after a stop by something other than the program itself.
    if (notes.continued)
        resume(false);
    else if (running_in_background && !backend_in_background())
        resume(true);
}

[[noreturn]] void act_on_failed_write(long error)
{
    // A noted signal outranks the write error it came with: a terminal that
    // went away fails every write, and its SIGHUP is on its way. So does a
    // break: Ctrl-C with the output in a pipeline ends the reader too, and
    // the write after it fails.
    act_on_notes(Point::failed_write);
    if (backend_note_may_follow(error)) {
        backend_wait_for_note(grace_ms);
        act_on_notes(Point::failed_write);
    }
    backend_give_back();
    backend_report("cannot write to the terminal", error);
    backend_exit(1);
}

} // namespace

void act_on_notes(Point point)
{
    // The rows act on the size alone: a note they leave must still end the
    // waits.
    if (point != Point::rows)
        notes.count_acted_on = notes.count;
    switch (point) {
    case Point::rows:
        screen_take_size(notes.resized && notes.resized.exchange(false));
        break;
    case Point::line_end:
    case Point::key_read:
    case Point::end:
        if (notes.break_key)
            act_on_break();
        act_on_signals();
        break;
    case Point::key_test:
    case Point::wait:
        act_on_signals();
        break;
    case Point::failed_write:
        act_on_signals();
        if (notes.break_key)
            act_on_break();
        break;
    }
}

void send_collected()
{
    for (;;) {
        const Sent sent = screen_send();
        if (sent.how == Sent::all)
            return;
        if (sent.how == Sent::failed)
            act_on_failed_write(sent.error);
        act_on_notes(Point::wait);
    }
}

void act_on_end_of_input()
{
    if (backend_note_may_follow_end_of_input())
        backend_wait_for_note(grace_ms);
    act_on_notes(Point::key_read);
}

void wait_for_foreground()
{
    bool stopped = false;
    stop_while_in_background(stopped);
    notes.continued = false;
}
