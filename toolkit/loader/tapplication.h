#pragma once

#include "formloader.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QApplication;

// The application object: brings up the toolkit, owns the forms and runs the
// event loop.
class TApplication {
public:
    TApplication();
    ~TApplication();

    // Brings up the toolkit. The program reads no command line: the toolkit
    // gets only the program's name, and the id of its desktop entry, which
    // Wayland desktops match the windows to (their app id).
    void Initialize(const char* programName, const char* desktopEntryId = nullptr);

    // Creates a form of class F (LoadForm, which builds it from its window
    // description), stores it in form and owns it. The first form created
    // becomes the main window: closing it ends the event loop.
    template <class F>
    void CreateForm(F*& form)
    {
        form = LoadForm<F>();
        Adopt(form);
    }

    // Shows the main window and dispatches events until it is closed, then
    // takes the toolkit down (Finalize); on Wayland, with an application
    // object of its own, it frees the forms and ends the process instead
    // (waylandend.h).
    void Run();

    // Frees the forms and takes the toolkit down, while the program still
    // runs: a program that ends without running the event loop (a window
    // that could not be built) calls it before it returns from main.
    void Finalize();

    QWidget* MainForm() const { return m_mainForm; }

private:
    void Adopt(QWidget* form);
    void DeleteForms();

    std::unique_ptr<QApplication> m_ownApplication;
    QList<QPointer<QWidget>> m_forms;
    QWidget* m_mainForm = nullptr;
};

extern TApplication* const Application;
