/*
 * Turns a std::exception from initialising the toolkit or creating the form into a message and a
 * false return.
 */
#include "startcard.h"

#include "tapplication.h"
#include "unit1.h"

#include <cstdio>
#include <exception>

bool StartCard(const char* programName)
{
    RequireDerivedFormResource = true;
    // Exceptions of other types pass through to the caller.
    try {
        Application->Initialize(programName, FESTCARD_DESKTOP_ID);
        Application->CreateForm(Form1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", programName, error.what());
        Application->Finalize();
        return false;
    }
    return true;
}
