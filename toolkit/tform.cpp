#include "tform.h"

#include "errors.h"
#include "formreader.h"
#include "tapplication.h"

#include <QCloseEvent>
#include <QResource>

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
}

TForm::~TForm()
{
    m_destroying = true;
    // Delete the controls while the flag is still seen: QWidget's own
    // destructor would do it only after this object has stopped being a TForm.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TForm::SetLeft(int left)
{
    m_left = left;
    move(m_left, m_top);
}

void TForm::SetTop(int top)
{
    m_top = top;
    move(m_left, m_top);
}

void TForm::SetClientWidth(int width)
{
    resize(width, height());
    ApplyBorderStyle();
}

void TForm::SetClientHeight(int height)
{
    resize(width(), height);
    ApplyBorderStyle();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    ApplyBorderStyle();
}

void TForm::ApplyBorderStyle()
{
    // A single border keeps the designed size: the window manager gets equal
    // minimum and maximum sizes, so the border cannot be dragged.
    if (m_borderStyle == bsSingle)
        setFixedSize(size());
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QString TForm::ResourceName() const
{
    return QLatin1String(":/") + QString::fromLatin1(metaObject()->className()).toUpper();
}

void TForm::ReadDescription()
{
    if (metaObject() == &TForm::staticMetaObject)
        return;
    if (!QResource(ResourceName()).isValid()) {
        if (RequireDerivedFormResource)
            throw EResNotFound("Form resource " + std::string(metaObject()->className()) + " not found: a form derived from TForm needs its window description");
        return;
    }
    m_loading = true;
    try {
        TFormReader(this).Read(ResourceName());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

void TForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && Application->MainForm() == this)
        Application->Terminate();
}
