#include "EmulatedModemLines.h"

#include <cstdarg>
#include <dlfcn.h>
#include <map>
#include <sys/ioctl.h>

namespace {

bool enabled = false;
std::map<int, int> modemLines; // descriptor -> TIOCM_* bits

} // namespace

namespace emulatedmodemlines {

void setEnabled(bool on)
{
    enabled = on;
    modemLines.clear();
}

int lines(int fd)
{
    const auto found = modemLines.find(fd);
    return found == modemLines.end() ? 0 : found->second;
}

} // namespace emulatedmodemlines

// Defined in the program, this comes before the C library's (and a sanitizer's) ioctl
// for every library the program loads, Qt Serial Port included.
extern "C" int ioctl(int fd, unsigned long request, ...) __THROW
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const bool modemRequest = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    if (enabled && modemRequest) {
        int* bits = static_cast<int*>(argument);
        int& current = modemLines[fd];
        if (request == TIOCMGET)
            *bits = current;
        else if (request == TIOCMSET)
            current = *bits;
        else if (request == TIOCMBIS)
            current |= *bits;
        else
            current &= ~*bits;
        return 0;
    }
    static const auto next = reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
    return next(fd, request, argument);
}
