#pragma once

#include "componentkinds.h"
#include "tcomponent.h"

#include <QByteArrayView>
#include <QPixmap>
#include <QWidget>

#include <optional>

// A picture pane: a lightweight control that draws one picture.
//
// The window description gives the picture as "TJpegImage <resource>", the
// kind of picture and the embedded stream that holds it. The stream is decoded
// once, when the window has been built (Loaded), straight to the size the
// pane draws it at in device pixels; painting is then a 1:1 copy.
//
// Assistive technology sees a pane as a graphic with its name and description
// from the window description, showing and visible only while the user can
// see it, and is told of both states each time that changes, for every pane
// covered or uncovered by another as well.
class TImage : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch MEMBER m_stretch)
    Q_PROPERTY(bool Proportional MEMBER m_proportional)
    Q_PROPERTY(bool Center MEMBER m_center)
    Q_PROPERTY(bool Transparent MEMBER m_transparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    QString Picture() const { return m_picture; }
    void SetPicture(const QString& picture);

    // Decodes the picture for the pane's present size. Called once the window
    // description has been read, in creation order.
    void Loaded() override;

    bool HasPicture() const { return !m_prepared.isNull(); }

    // Where the picture lands inside the pane, in logical pixels.
    QRect DestRect() const;

    // Whether a control created after this pane, shown and opaque, hides all
    // of it: the panes share one rectangle, and only the top one is seen.
    bool Covered() const;
    bool Seen() const { return !isHidden() && !Covered(); }

    // The top pane among parent's children that the user sees, or none.
    static const TImage* OnShow(const QWidget* parent);

    // Tells assistive technology of each of parent's panes whose being seen
    // changed since it was last told.
    static void TellSeen(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_picture;
    QByteArrayView m_stream;
    QSize m_naturalSize;
    QPixmap m_prepared;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_center = false;
    bool m_transparent = false;
    // What assistive technology was last told of being seen; nothing at first.
    std::optional<bool> m_toldSeen;
};

// Window descriptions may hold picture panes (componentkinds.h).
inline const bool kImageKindRegistered = RegisterControlKind<TImage>();
