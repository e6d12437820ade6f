#include "guest/guest_ui/guest_line_label.h"

#include <QLabel>
#include <QPalette>

QLabel *guestLineLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName,
                       Qt::Alignment align)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Its own colour wherever it stands: inside a button a label would take
    // the button's text role, which the colour above does not set.
    label->setForegroundRole(QPalette::WindowText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}
