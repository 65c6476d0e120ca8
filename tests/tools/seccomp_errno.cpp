// Runs a program with some system calls failing with EPERM, as in a
// sandbox whose filter forbids them.
//
// usage: seccomp_errno CALL[,CALL...] PROGRAM [ARG...]
//
// CALL:masked fails the call only when it is given a signal mask (ppoll,
// pselect6): the waits of a program that waits for signals too, while its
// plain poll and select go on working.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct NamedCall {
    const char* name;
    long number;
    int mask_argument; // -1: none
};

// The calls a wait can be made with.
const NamedCall calls[] = {
    {"clock_nanosleep", SYS_clock_nanosleep, -1},
#ifdef SYS_nanosleep
    {"nanosleep", SYS_nanosleep, -1},
#endif
#ifdef SYS_poll
    {"poll", SYS_poll, -1},
#endif
    {"ppoll", SYS_ppoll, 3},
#ifdef SYS_select
    {"select", SYS_select, -1},
#endif
    {"pselect6", SYS_pselect6, 5},
};

struct Refused {
    long number;
    int mask_argument; // -1: always
};

bool refused_call(const std::string& name, Refused& refused)
{
    const std::size_t colon = name.find(':');
    const bool masked = colon != std::string::npos && name.substr(colon) == ":masked";
    if (colon != std::string::npos && !masked)
        return false;
    for (const NamedCall& call : calls)
        if (name.substr(0, colon) == call.name) {
            if (masked && call.mask_argument < 0)
                return false;
            refused = {call.number, masked ? call.mask_argument : -1};
            return true;
        }
    return false;
}

constexpr __u32 argument_low(int index)
{
    return static_cast<__u32>(offsetof(seccomp_data, args) + 8 * static_cast<std::size_t>(index));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: seccomp_errno CALL[,CALL...] PROGRAM [ARG...]\n");
        return 2;
    }
    std::vector<Refused> refused;
    const std::string names = argv[1];
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        Refused call{};
        if (!refused_call(names.substr(at, comma - at), call)) {
            std::fprintf(stderr, "seccomp_errno: unknown call: %s\n", names.substr(at, comma - at).c_str());
            return 2;
        }
        refused.push_back(call);
        at = comma + 1;
    }
    // Each listed call returns EPERM (a masked one only with a mask: either
    // half of the pointer not zero); everything else runs.
    const sock_filter load_number = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    const sock_filter refuse = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
    std::vector<sock_filter> program{load_number};
    for (const Refused& call : refused) {
        const auto number = static_cast<__u32>(call.number);
        if (call.mask_argument < 0) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
            program.push_back(refuse);
            continue;
        }
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 6));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(call.mask_argument)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_low(call.mask_argument) + 4));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        program.push_back(refuse);
        program.push_back(load_number);
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::fprintf(stderr, "seccomp_errno: cannot set the filter: %s\n", std::strerror(errno));
        return 2;
    }
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "seccomp_errno: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
