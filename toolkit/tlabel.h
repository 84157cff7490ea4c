#pragma once

#include <QLabel>

// Static text, sized to its caption and drawn over whatever lies beneath it.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE SetCaption)

public:
    explicit TLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
};
