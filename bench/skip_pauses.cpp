// Loaded with LD_PRELOAD by the start-up benchmark: every pause of the
// program returns at once, so that the time measured is the work alone.
// Brixolt's job start pauses twice for 20 ms to let the window repaint.
#include <time.h>

extern "C" int nanosleep(const timespec*, timespec*) { return 0; }
