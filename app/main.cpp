// The card's program: start-up, then the event loop until the window closes.

#include "startcard.h"

#include "tapplication.h"

// The card reads no command line. The parameters are there, unnamed, because
// on Windows Qt's entry point calls main (renamed qMain) with them.
int main(int, char**)
{
    if (!StartCard(FESTCARD_PROGRAM))
        return 1;
    Application->Run();
    return 0;
}
