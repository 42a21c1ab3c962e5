// Key presses sent through the X server to the windows of another process.
#ifndef BELUNE_TESTS_APP_XKEYS_H
#define BELUNE_TESTS_APP_XKEYS_H

#include <sys/types.h>

// Sends a press and a release of the key of the Latin-1 character c to
// every shown top-level window of process pid on the display of $DISPLAY.
// Returns the number of windows it was sent to (0 when the display cannot
// be opened or the process has no shown window yet).
int sendKeyToProcess(pid_t pid, char c);

#endif
