#pragma once

// Small forms that each show one way a window description can go wrong, one
// that counts its events and one that makes Qt warn while it is read.

#include "errors.h"
#include "formloader.h"
#include "stackframes.h"
#include "tedit.h"
#include "tform.h"
#include "timage.h"
#include "ttrackbar.h"

#include <QObject>

#include <stdexcept>

// Has no window description at all.
class TMissingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};

// Its description is fine: a slider and a field whose events it counts.
// Its handlers throw while failInHandler is set, and keep the stack as it
// was at the throw.
class TCountingForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
public:
    using TForm::TForm;
    TTrackBar* TrackBar1 = nullptr;
    TEdit* Edit1 = nullptr;
    int sliderChanges = 0;
    int fieldChanges = 0;
    bool failInHandler = false;
    QList<StackFrame> stackAtThrow;

public slots:
    void TrackBar1Change(TObject*)
    {
        ++sliderChanges;
        FailIfAsked();
    }
    void Edit1Change(TObject*)
    {
        ++fieldChanges;
        FailIfAsked();
    }

private:
    void FailIfAsked()
    {
        if (!failInHandler)
            return;
        stackAtThrow = StackHere();
        throw std::runtime_error("the handler failed");
    }
};

// Its one setting of its own has Qt itself warn, as Qt code may while a
// description is read: Qt's warning is none of the reading's business.
class TWarningForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(bool MakesQtWarn READ MakesQtWarn WRITE SetMakesQtWarn)
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)
public:
    using TForm::TForm;
    TTrackBar* TrackBar1 = nullptr;
    bool MakesQtWarn() const { return m_warned; }
    void SetMakesQtWarn(bool warn)
    {
        // Qt warns that there is no such signal, and connects nothing.
        if (warn)
            m_warned = !QObject::connect(this, SIGNAL(noSuchSignal()), this, SLOT(close()));
    }

private:
    bool m_warned = false;
};

// Reads whichever description a test names; each of tests/forms/ gets one thing wrong.
class TBrokenForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTrackBar* TrackBar1 MEMBER TrackBar1)
public:
    using TForm::TForm;
    TTrackBar* TrackBar1 = nullptr;
    static inline QString description;
    QString ResourceName() const override { return description; }

public slots:
    void TrackBar1Change(TObject*) { }
};

// Reads whichever description a test names; its setting Inner reads another
// description, into a TBrokenForm, while its own is being read, and keeps
// that reading's refusal.
class TNestingForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString Inner READ Inner WRITE SetInner)
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
public:
    using TForm::TForm;
    TImage* Image1 = nullptr;
    QString innerRefusal;
    static inline QString description;
    QString ResourceName() const override { return description; }

    QString Inner() const { return m_inner; }
    void SetInner(const QString& inner)
    {
        m_inner = inner;
        TBrokenForm::description = inner;
        try {
            delete LoadForm<TBrokenForm>();
        } catch (const EReadError& error) {
            innerRefusal = QString::fromUtf8(error.what());
        }
    }

private:
    QString m_inner;
};
