#pragma once

#include <QObject>

// Every event handler of a window takes the component that raised the event.
using TObject = QObject;
