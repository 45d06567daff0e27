/*
 * Takes the single-instance lock named by its argument and answers through the exit code: 10 for
 * the first holder, 20 for a later one, 1 when there is no name or no lock.
 */
#include "Platform.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 1;
    auto lock = Platform::acquireSingleInstanceLock(argv[1]);
    if (!lock)
        return 1;
    return lock->isFirstInstance() ? 10 : 20;
}
