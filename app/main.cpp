// The card's program: start-up, then the event loop until the window closes.

#include "startcard.h"

#include "tapplication.h"

int main()
{
    if (!StartCard(FESTCARD_PROGRAM))
        return 1;
    Application->Run();
    return 0;
}
