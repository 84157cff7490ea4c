#pragma once

#include <QList>
#include <QString>

// One frame of the calling thread's stack: its function's name (demangled;
// the program's own functions are named because the tests export them) and
// the file of the program or library its code lies in.
struct StackFrame {
    QString function;
    QString file;
};

// The calling thread's stack, innermost first, from the caller of this function.
QList<StackFrame> StackHere();
