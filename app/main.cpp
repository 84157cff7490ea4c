// The card's start-up: the toolkit, the one card window, the event loop.

#include "tapplication.h"
#include "unit1.h"

#include <cstdio>
#include <exception>

int main()
{
    RequireDerivedFormResource = true;
    try {
        Application->Initialize(FESTCARD_PROGRAM);
        Application->CreateForm(Form1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", FESTCARD_PROGRAM, error.what());
        return 1;
    }
    Application->Run();
    return 0;
}
