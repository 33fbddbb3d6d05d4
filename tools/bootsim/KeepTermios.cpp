// Preloaded into a flasher such as stm32flash. Linux pseudo-terminals drop
// the parity flag from their settings, and a flasher that reads its settings back then
// refuses the port. With this library tcgetattr reports what tcsetattr was given on
// that descriptor, so the flasher runs on a pseudo-terminal; the bytes are the same.
#include <dlfcn.h>
#include <termios.h>

namespace {

constexpr int MaxDescriptors = 1024;
termios given[MaxDescriptors];
bool known[MaxDescriptors];

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int tcsetattr(int fd, int when, const termios* settings)
{
    static const auto real = next<int (*)(int, int, const termios*)>("tcsetattr");
    const int result = real(fd, when, settings);
    if (result == 0 && fd >= 0 && fd < MaxDescriptors) {
        given[fd] = *settings;
        known[fd] = true;
    }
    return result;
}

extern "C" int tcgetattr(int fd, termios* settings)
{
    static const auto real = next<int (*)(int, termios*)>("tcgetattr");
    const int result = real(fd, settings);
    if (result == 0 && fd >= 0 && fd < MaxDescriptors && known[fd])
        *settings = given[fd];
    return result;
}
