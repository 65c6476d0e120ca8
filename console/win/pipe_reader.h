// Which failed writes mean that the reader of a pipe has gone, in plain
// terms free of the system's headers, so that the choice is tested anywhere.
#pragma once

// The system's codes (winerror.h) for a write into a pipe that no one reads
// any more: broken (its reader closed it), being closed (no data), and not
// connected, which is what wine gives when the reader of a pipe of the
// system under it has died.
constexpr long error_broken_pipe = 109;
constexpr long error_no_data = 232;
constexpr long error_pipe_not_connected = 233;

// Whether a write failed because the reader has gone: with the break's
// Ctrl-C, it may be the rest of the pipeline that died of it, and the
// break is still to be noted.
inline bool reader_gone(long error)
{
    return error == error_broken_pipe || error == error_no_data || error == error_pipe_not_connected;
}
