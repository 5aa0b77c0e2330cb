// Linked into the test programs of the ThreadSanitizer build only.
//
// QProcess starts a program through clone(CLONE_VM | CLONE_VFORK): the child runs on the
// parent's memory until it execs. The sanitizer's clone() takes every clone for a fork and
// does its child-side bookkeeping in the child, which here is the parent's own thread state;
// back in the parent, its own bookkeeping finds that state taken and the runtime aborts
// ("CHECK failed: ... (!thr->slot)" in ForkAfter). LLVM 14, 16 and 19 all do so.
//
// This clone() comes first (the sanitizer's is weak) and hands such a clone to the sanitizer
// as the fork it takes it for: without CLONE_VM, on a stack of its own, since the caller's
// stack is sized for its child's few calls and the sanitizer's fork work runs on it too. The
// sanitizer itself turns vfork() into fork() for the same reason. The child still only execs
// or exits; CLONE_VFORK still holds the parent until it has.

#include <cstdarg>
#include <sched.h>
#include <sys/types.h>

extern "C" int __interceptor_clone(int (*fn)(void *), void *stack, int flags, void *arg,
                                   pid_t *parentTid, void *tls, pid_t *childTid);

namespace {

// Each child gets a copy of it; the parent never uses it.
alignas(64) char childStack[1 << 20];

} // namespace

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list more;
    va_start(more, arg);
    pid_t *parentTid = va_arg(more, pid_t *);
    void *tls = va_arg(more, void *);
    pid_t *childTid = va_arg(more, pid_t *);
    va_end(more);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD)) {
        flags &= ~CLONE_VM;
        stack = childStack + sizeof childStack;
    }
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
