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

// How often a job in the background that cannot stop looks whether fg has
// given it the terminal: fg sends a running job no SIGCONT.
constexpr int background_look_ms = 50;

// The longest the break's "^C" waits for an output that takes nothing.
constexpr int caret_c_ms = 500;

// ---- the job ------------------------------------------------------------------

enum class Job {
    foreground, // the terminal is the display's, in the display's modes
    stopped,    // the modes given back for a stop; a stop that does not
                // happen (an orphaned job) comes back here with no continue
    continued,  // running again after a continue, whoever stopped it
    background, // running while another job has the terminal, until fg
};

enum class JobEvent {
    start,         // nothing taken yet
    stop,          // a stop signal noted (Ctrl-Z, SIGTTIN, a kill)
    continued,     // SIGCONT noted
    in_foreground, // the terminal looked at: this is its foreground job
    in_background, // the terminal looked at: another job has it
};

Job job = Job::stopped;
// The continues noted when the shared console last took one.
unsigned continues_taken;

[[noreturn]] void act_on_break();

// Takes the terminal, as it is now, for the display.
void take_terminal()
{
    const TerminalFacts facts = backend_take_terminal();
    screen_take_facts(facts);
    keys_take_facts(facts);
    notes.resized = true; // as it may have meanwhile
}

// Every change of the job's state, a case an event. A stop's signo, and the
// count of continues when it was taken.
void act_on_job(JobEvent event, int signo = 0, unsigned continues = 0)
{
    switch (event) {
    case JobEvent::start:
        // The terminal is looked at as after a stop, and taken once it is
        // the job's.
        job = Job::stopped;
        continues_taken = notes.continues;
        break;
    case JobEvent::stop:
        // (Given back wherever they are still the display's: a job continued
        // and not yet looked at may have them too.)
        backend_give_back_modes();
        job = Job::stopped;
        // A continue since the stop's note drops it: before it is held, by
        // the count of continues; once it is held, in the kernel.
        backend_hold_stop(signo);
        backend_let_stop_go(notes.continues == continues);
        break;
    case JobEvent::continued:
        job = Job::continued;
        break;
    case JobEvent::in_foreground:
        take_terminal();
        // Whoever stopped the program and whatever the modes say, the screen
        // may have been another's meanwhile: a shell's notice and prompt.
        // (mksh and fish give a job its own modes back at fg.) Not after a
        // stop that did not happen, and never before the display begins.
        if (job != Job::stopped)
            screen_mark_clear_due();
        job = Job::foreground;
        break;
    case JobEvent::in_background:
        job = Job::background;
        if (notes.break_key)
            act_on_break(); // the terminal is another's: without a word
        // fg continues a job that stopped; one that cannot stop (SIGTTOU
        // ignored) looks again after a while, or as soon as something more
        // is noted: what was noted until now has been looked at.
        if (!backend_stop_in_background()) {
            notes.count_acted_on = notes.count;
            backend_wait_for_note(background_look_ms);
        }
        break;
    }
}

[[noreturn]] void act_on_ending(int signo)
{
    backend_give_back();
    backend_die_of(signo);
}

// The signals, in their order; back only in the foreground.
void act_on_signals()
{
    for (;;) {
        if (const int signo = notes.ending)
            act_on_ending(signo);
        const unsigned continues = notes.continues;
        if (const int signo = take(notes.stop)) {
            act_on_job(JobEvent::stop, signo, continues);
        } else if (continues != continues_taken) {
            continues_taken = continues;
            act_on_job(JobEvent::continued);
        } else if (job == Job::foreground) {
            return;
        } else {
            act_on_job(backend_in_background() ? JobEvent::in_background : JobEvent::in_foreground);
        }
    }
}

[[noreturn]] void act_on_break()
{
    // Taken: a second break while the "^C" waits ends the program at once.
    notes.break_key = false;
    keys_discard();
    screen_discard();
    // In the background the terminal, its input and its screen are the
    // shell's: the program only ends. (A continue noted with the break may
    // not have been acted on yet: the terminal is asked.)
    if (job == Job::foreground && !backend_in_background()) {
        backend_discard_typed_keys();
        screen_break_line("^C");
        // Written if the output takes it soon; one that cannot be written
        // is no error of its own: the break ends the program all the same,
        // and says nothing of the write.
        const Deadline deadline = backend_deadline_in(caret_c_ms);
        for (;;) {
            notes.count_acted_on = notes.count;
            if (const int signo = notes.ending)
                act_on_ending(signo);
            if (notes.break_key || screen_send_until(deadline).how != Sent::noted)
                break;
        }
    }
    backend_give_back();
    backend_exit(255);
}

[[noreturn]] void act_on_failed_write(long error)
{
    // A noted signal outranks the write error it came with: a terminal that
    // went away fails every write, and its SIGHUP is on its way. So does a
    // break: Ctrl-C with the output in a pipeline ends the reader too, and
    // the write after it fails.
    act_on_notes(Point::failed_write);
    if (backend_write_failure_may_be_noted(error)) {
        backend_wait_for_note(grace_ms);
        act_on_notes(Point::failed_write);
    }
    backend_give_back();
    backend_report("starship-clock: cannot write to the terminal", error);
    backend_exit(1);
}

} // namespace

void act_on_notes(Point point)
{
    // The cursor's move acts on the size alone: a note it leaves must still
    // end the waits.
    if (point != Point::cursor_move)
        notes.count_acted_on = notes.count;
    switch (point) {
    case Point::cursor_move:
        screen_take_size(take(notes.resized));
        break;
    case Point::line_end:
    case Point::key_read:
    case Point::end:
    case Point::blocked_write:
        if (notes.break_key)
            act_on_break();
        act_on_signals();
        break;
    case Point::start:
        act_on_job(JobEvent::start);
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
        switch (sent.how) {
        case Sent::all:
            return;
        case Sent::gave_up:
            // The terminal takes nothing and a key waits: the key test ends
            // the display after this pass, the rest unsent.
            return;
        case Sent::failed:
            act_on_failed_write(sent.error);
        case Sent::noted:
            // A row the output takes nothing of is not shown soon, perhaps
            // never: the break is not kept waiting for it.
            act_on_notes(sent.took_nothing ? Point::blocked_write : Point::wait);
            break;
        }
    }
}

void act_on_end_of_input()
{
    if (backend_end_of_input_may_be_noted())
        backend_wait_for_note(grace_ms);
    act_on_notes(Point::key_read);
}
