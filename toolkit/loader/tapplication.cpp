#include "tapplication.h"

#include "carriedplatform.h"
#include "iconframes.h"
#include "interfacefont.h"
#include "sessionbus.h"
#include "waylandend.h"
#include "waylandtitlebarchoice.h"

#include <QApplication>
#include <QIcon>
#include <QResource>

#include <string>

namespace {
TApplication theApplication;
}

TApplication* const Application = &theApplication;

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    Finalize();
}

void TApplication::Initialize(const char* programName, const char* desktopEntryId)
{
    if (!qApp) {
        FallBackToCarriedPlatform();
        SkipUnreachableSessionBus();
        // QApplication keeps the arguments for its whole life.
        static std::string name;
        static int argc = 1;
        static char* argv[] = { nullptr, nullptr };
        name = programName;
        argv[0] = name.data();
        m_ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    ChooseWaylandTitleBar();
    UseInterfaceFont();
    if (desktopEntryId)
        QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopEntryId));
    // Its frames ready to put on a window, where the build stored them so:
    // reading the icon file decodes each of them.
    const QResource frames(QStringLiteral(":/MAINICON.frames"));
    if (frames.isValid() && frames.compressionAlgorithm() == QResource::NoCompression)
        QApplication::setWindowIcon(IconFromFrames(QByteArrayView(reinterpret_cast<const char*>(frames.data()), frames.size())));
    else
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

void TApplication::Adopt(QWidget* form)
{
    m_forms.append(form);
    if (!m_mainForm)
        m_mainForm = form;
    // Qt ends the event loop when the last window with this attribute closes:
    // only the main window has it.
    form->setAttribute(Qt::WA_QuitOnClose, form == m_mainForm);
}

void TApplication::Run()
{
    if (m_mainForm) {
        m_mainForm->show();
        QApplication::exec();
    }
    DeleteForms();
    // Taking Qt's Wayland connection down can hang (waylandend.h): there a
    // program with an application object of its own ends here.
    if (m_ownApplication)
        EndBeforeWaylandTeardown();
    Finalize();
}

void TApplication::Finalize()
{
    DeleteForms();
    m_ownApplication.reset();
}

void TApplication::DeleteForms()
{
    m_mainForm = nullptr;
    for (const QPointer<QWidget>& form : std::exchange(m_forms, {}))
        delete form.data();
}
