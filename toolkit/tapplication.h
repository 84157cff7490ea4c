#pragma once

#include "tform.h"

#include <QPointer>

#include <exception>
#include <memory>

class QApplication;

// While set, creating a form of a class derived from TForm requires that
// class's window description.
extern bool RequireDerivedFormResource;

// The application object: brings up the toolkit, owns the forms, runs the
// event loop and reports the errors that escape event handlers.
class TApplication {
public:
    TApplication();
    ~TApplication();

    // Brings up the toolkit. The program reads no command line: the toolkit
    // gets only the program's name.
    void Initialize(const char* programName);

    // Creates a form of class F, stores it in form and owns it. The first form
    // created becomes the main window.
    template <class F>
    void CreateForm(F*& form)
    {
        form = TForm::Create<F>();
        Adopt(form);
    }

    // Shows the main window and dispatches events until it is closed, then
    // frees the forms.
    void Run();
    void Terminate();

    TForm* MainForm() const { return m_mainForm; }

    // Tells the user about an error that escaped an event handler; the
    // program goes on running.
    void HandleException(std::exception_ptr error);

private:
    void Adopt(TForm* form);
    void Finalize();

    std::unique_ptr<QApplication> m_ownApplication;
    QList<QPointer<TForm>> m_forms;
    TForm* m_mainForm = nullptr;
};

extern TApplication* const Application;
